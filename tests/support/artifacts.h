#pragma once
// Pictures for a person to look at: a surface saved as a binary PPM under the build's
// "test-artifacts" folder.

#include "platform/ddraw.h"

#include <filesystem>
#include <fstream>
#include <vector>

inline void SaveSurfaceArtifact(IDirectDrawSurface7* s, const char* pszName)
{
    std::vector<uint32_t> rgba;
    if (!s || !s->ReadRgba(rgba)) return;
    const auto dir = std::filesystem::path(QUELMAR_TEST_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / pszName, std::ios::binary);
    out << "P6\n" << s->Width() << " " << s->Height() << "\n255\n";
    for (uint32_t v : rgba) {
        const char px[3] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF)};
        out.write(px, 3);
    }
}
