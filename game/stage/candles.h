// candles.h -- candle burning state, flame spawning and the crackle
#pragma once

extern int candle1Lit;
extern int candle2Lit;

void SpawnCandleFlames();
void CandleCrackle();
