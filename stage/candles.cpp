// candles.cpp -- candle burning state, flame spawning and the crackle
#include "stage/candles.h"

int candle1Lit;
int candle2Lit;

void SpawnCandleFlames() {}
void CandleCrackle() {}
