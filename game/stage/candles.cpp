// candles.cpp -- candle burning state, flame spawning and the crackle
#include "stage/candles.h"

#include "audio/sound.h"
#include "stage/setup.h"

Candle candles[2];

// One flame a frame into the lowest free slot, lit or not: an unlit candle's
// slots fill up and wait, unaged, until it burns.
static void SpawnFlame(int alive[16], Vec3 rise[16], Mat4 base[16], const Mat4 &stand)
{
    for (int i = 0; i < 16; i++) {
        if (alive[i] != 0)
            continue;
        rise[i] = {0, 1, 0};
        alive[i] = 1;
        base[i] = MatrixTranslation(0, 5, 0) * stand;
        return;
    }
}

void SpawnCandleFlames()
{
    SpawnFlame(candles[0].flameAlive, candles[0].flameRise, candles[0].flameBase, candles[0].stand);
    SpawnFlame(candles[1].flameAlive, candles[1].flameRise, candles[1].flameBase, candles[1].stand);
}

// The crackle is not looped by the sound system: it is restarted as soon as it ends.
static void Crackle(SoundSlot &slot, const Mat4 &stand)
{
    SetPosition(slot, MatrixGetTranslation(stand));
    if (!(GetStatus(slot) & SOUND_PLAYING))
        Play(slot);
}

void CandleCrackle()
{
    if (candles[0].lit != 0)
        Crackle(sndFire1A, candles[0].stand);
    if (candles[1].lit != 0)
        Crackle(sndFire1B, candles[1].stand);
}
