// media.h -- the parts of the texture and sound builders, one file each
#pragma once

#include <functional>
#include <string>
#include <vector>

// dir is the game's Texture/ or Sound/ folder with a trailing slash
bool BuildFireTextures(const std::string &dir); // fire.bmp, fire2.bmp, fade.bmp, shade.bmp
bool LoadTitleFonts();                          // before the two pictures below
bool BuildTitlePicture(const std::string &dir); // title.png
bool BuildPushEnter(const std::string &dir);    // PUSH ENTER.png
bool BuildOverlayFont(const std::string &dir);  // font.png and font.txt, the game's own screens

void PrepareMusic();                      // before the music below
bool BuildJingle(const std::string &dir); // Start.wav
// TitleBGM.wav and StageBGM.wav: the render tasks run first, the finish tasks after them
const int MUSIC_LAYERS = 3;
void AddMusicTasks(const std::string &dir, std::vector<std::function<bool()>> &render,
                   std::vector<std::function<bool()>> &finish);
