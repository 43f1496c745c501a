// lights.cpp -- the device's four lights: the sun, the two candles and the fire breath
#include "stage/lights.h"

#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/setup.h"

static Light sunLight;

static Light CandleLight(const Mat4 &candle)
{
    Light l = {};
    l.Type = LIGHT_POINT;
    l.Diffuse = {0.8f, 0.2f, 0, 0};
    l.Specular = {0.5f, 0.5f, 0.5f, 0};
    l.Position = MatrixGetTranslation(candle) + Vec3{0, 2, 0};
    l.Range = 30;
    l.Attenuation1 = 0.01f;
    return l;
}

struct LightSlot {
    int index;
    const Light *record;
    bool enabled; // after start-up; the stage switches 1, 2 and 3 as they burn
};

// Stored in this order; only the sun is on at first.
static const LightSlot lightTable[] = {
    {0, &sunLight, true},
    {1, &candles[0].light, false},
    {3, &candles[1].light, false},
    {2, &fire.light, false},
};

void SetUpLights()
{
    sunLight = {};
    sunLight.Type = LIGHT_DIRECTIONAL;
    sunLight.Diffuse = {0.7f, 0.7f, 0.7f, 0};
    sunLight.Specular = {1, 1, 1, 0};
    sunLight.Direction = {1, -1, 0.5f};

    candles[0].light = CandleLight(candles[0].stand);
    candles[1].light = CandleLight(candles[1].stand);
    fire.light = CandleLight(MatrixIdentity());
    fire.light.Position = {0, 0, 0};
    fire.light.Range = 15;

    for (const LightSlot &l : lightTable) {
        device->SetLight(l.index, *l.record);
        device->LightEnable(l.index, l.enabled);
    }
}
