#pragma once
// The view camera. Start-up makes it and shutdown deletes it; the projection, view and shake
// come with the camera's own work.

class CCamera {
public:
    CCamera() = default;
};

extern CCamera* g_pCamera;
