// The five game modes' table and the closing walls.
#pragma once

// Needs the item table: the weights of two modes follow the item pictures.
void BuildModeTable();
// The four white strips into the picture open for drawing, if the mode has walls.
void DrawClosingWalls();
