#pragma once
// One screenshot of the frame just drawn. Saving the picture comes with the screenshots' own work;
// until then a request is served without a file.

class CScreenShot {
public:
    CScreenShot() = default;

    int SaveScreenShot(int /*nMode*/) { return 0; }
};
