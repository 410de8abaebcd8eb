#pragma once
// The status bar's sample pictures under "UI": frame, portraits, bars, stamina pip, three tension
// fans, lamp, the digit sheets (gold, level and floating values, experience tenths) and the two
// announcement decorations. Each is a flat, recognisable colour so a drawing test can tell which
// picture landed where.

#include "tools/writers/dat_writer.h"

#include <string>

constexpr uint16_t STATUSBAR_SAMPLE_KEY = 0;  // skipped pixels decode to 0, the copies' key
constexpr int STATUSBAR_SAMPLE_FRAME_W = 300, STATUSBAR_SAMPLE_FRAME_H = 150;
constexpr int STATUSBAR_SAMPLE_BAR_W = 120, STATUSBAR_SAMPLE_BAR_H = 10;
constexpr int STATUSBAR_SAMPLE_EXP_W = 150, STATUSBAR_SAMPLE_EXP_H = 8;
constexpr int STATUSBAR_SAMPLE_FINE_W = 180, STATUSBAR_SAMPLE_FINE_H = 5;
constexpr int STATUSBAR_SAMPLE_PIP_W = 14, STATUSBAR_SAMPLE_PIP_H = 8;
constexpr int STATUSBAR_SAMPLE_TENSION_W = 45, STATUSBAR_SAMPLE_TENSION_H = 90;
constexpr int STATUSBAR_SAMPLE_PORTRAIT_COLUMNS = 4;

// The flat colours a test looks for.
constexpr uint16_t STATUSBAR_SAMPLE_FRAME_FILL = (3 << 10) | (4 << 5) | 8;
constexpr uint16_t STATUSBAR_SAMPLE_HP = (28 << 10) | (4 << 5) | 4;
constexpr uint16_t STATUSBAR_SAMPLE_MP = (4 << 10) | (8 << 5) | 30;
constexpr uint16_t STATUSBAR_SAMPLE_EXP = (30 << 10) | (24 << 5) | 4;
constexpr uint16_t STATUSBAR_SAMPLE_FINE = (4 << 10) | (28 << 5) | 28;
constexpr uint16_t STATUSBAR_SAMPLE_PIP = (12 << 10) | (30 << 5) | 6;
constexpr uint16_t STATUSBAR_SAMPLE_LAMP = (31 << 10) | (31 << 5) | 20;
uint16_t StatusBarSampleTensionColor(int nStage);

// Picture i of the status bar, in its picture order (see the status bar's file table).
DatPicture MakeStatusBarPicture(int nIndex);
// Every status bar picture under dir/UI (the folder is made).
bool WriteStatusBarImages(const std::string& dir);
