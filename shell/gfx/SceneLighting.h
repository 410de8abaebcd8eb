#pragma once
// Scene lighting and screen fades. Start-up makes it and the frame updates it; the presets,
// transitions and fades come with the lighting's own work.

class CSceneLighting {
public:
    CSceneLighting() = default;

    void Update() {}
    void StartScreenFade(int /*nDuration*/, int /*nMode*/) {}
};

extern CSceneLighting* g_pSceneLighting;
