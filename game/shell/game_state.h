// game_state.h -- the game's state, held by its owners
//
// Each owner keeps its state in one plain struct, defined in its module, whose fresh value
// is the state a run starts with:
//   scenes    SceneState     shell/scene.h        the scene switch, the latches, the fade
//   title     TitleState     title/title.h        the blinking prompt
//   camera    CameraState    stage/stage_frame.h  the chase camera and its angles
//   dragon    DragonState    stage/dragon.h       position, heading, walk, jump, body
//   fire      FireState      stage/breath.h       the breath, its light and particles
//   candles   Candle[2]      stage/candles.h      lit or not, stand, light, flames
//   door      DoorState      stage/door.h         the exit door
//   stage     StageState     stage/setup.h        which stage, its map slots
//   workshop  WorkshopState  stage/workshop.h     stage 3's boxes, rope and block
// A field the trace writes is also a row of the trace's table (game_state.cpp).
#pragma once

void ResetGameState(); // every owner's struct fresh, as a run starts
