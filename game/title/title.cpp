// title.cpp -- the title scene
#include "title/title.h"

#include "assets/texture.h"
#include "audio/sound.h"
#include "platform/gfx.h"
#include "shell/scene.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"

TitleState title;

void TitleFrame()
{
    // Every frame Enter is held, also once the fade runs.
    if (FrameKeyDown(GAME_START)) {
        dragon.walkDivisor = 5.2f;
        dragon.jumpPower = 0.6f;
        Play(sndStart);
        scenes.startRequested = 1;
    }
    // An Escape held over from the stage must be released before it quits.
    if (!FrameKeyDown(GAME_BACK))
        scenes.escapeLatch = 0;
    else if (scenes.escapeLatch == 0)
        LoopQuit(0);

    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);

    device->SpriteSetTransform(MatrixTranslation(0, 0, 0) * MatrixScaling(1, 1, 0));
    device->SpriteBegin();
    device->SpriteDraw(texTitle, {0, 0, 640, 480}, 0xFFFFFFFF);
    device->SpriteEnd();

    device->SpriteSetTransform(MatrixTranslation(120, 320, 0));
    device->SpriteBegin();
    device->SpriteDraw(texPushEnter, {0, 0, 420, 58}, (uint32_t)title.blinkAlpha << 24 | 0xFFFFFF);
    device->SpriteEnd();

    title.blinkAlpha += 5 * title.blinkStep;
    if (title.blinkAlpha >= 255 || title.blinkAlpha <= 0)
        title.blinkStep = -title.blinkStep;

    // One texel of the fade texture stretched over the screen.
    device->SpriteSetTransform(MatrixTranslation(0, 0, 0) * MatrixScaling(640, 480, 1));
    device->SpriteBegin();
    device->SpriteDraw(texFade, {1, 1, 2, 2}, (uint32_t)scenes.fadeAlpha << 24);
    device->SpriteEnd();

    // The music is never looped by a flag; it is restarted whenever it has ended.
    if (!(GetStatus(sndBgm) & SOUND_PLAYING))
        Play(sndBgm);

    if (scenes.startRequested == 1) {
        if (scenes.fadeAlpha < 255)
            scenes.fadeAlpha += 3;
        if (scenes.fadeAlpha == 255)
            StartStage1();
    }

    DrawOverlays(OVERLAY_TITLE);
    device->EndScene();
    device->Present();
}
