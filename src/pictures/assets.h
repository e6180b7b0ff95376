// The game's pictures: the picture root, loading, and the field pictures' reset.
#pragma once

// The picture root: a folder that holds the game's pictures (tables built).
void ChoosePictureFolder();
void LoadAssets();
void ResetField();
