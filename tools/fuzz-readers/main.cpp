// One libFuzzer entry for the file readers: the first byte picks the reader, the rest is the
// file. Scene models are posed at odd frames once loaded; images are decoded into a small target.

#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Image.h"
#include "shell/gfx/SceneModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

void FuzzScene(const uint8_t* p, size_t n)
{
    CSceneModel model;
    if (!model.LoadFromMemory(p, n, "fuzz.scn")) return;
    for (float frame : {0.0f, 0.5f, 3.0f, 1e30f, -1.0f, std::nanf("")}) model.Pose(frame);
    for (DWORD t : {0u, 17u, 0xFFFFFFFFu}) {
        g_dwFrameTime = t;
        model.Update();
    }
}

void FuzzDat(const uint8_t* p, size_t n)
{
    DatImage image;
    if (!ParseDatImage(p, n, &image)) return;
    const int w = image.nWidth < 64 ? image.nWidth : 64, h = image.nHeight < 64 ? image.nHeight : 64;
    std::vector<WORD> target(size_t(w) * size_t(h));
    PixelRule rule;
    rule.bWriteSkip = true;
    DecodeRle(image.runs.data(), image.runs.size(), image.nWidth, image.nHeight,
              PixelTarget{reinterpret_cast<BYTE*>(target.data()), long(w) * 2, w, h}, rule);
}

void FuzzBmp(const uint8_t* p, size_t n)
{
    BmpPicture picture;
    const char* pszFault = nullptr;
    ParseBmpPicture(p, n, &picture, &pszFault);
}

void FuzzConfig(int kind, const uint8_t* p, size_t n)
{
    CConfig config;
    const std::vector<uint8_t> data(p, p + n);
    switch (kind) {
    case 0: config.LoadGeneral(data); break;
    case 1: config.LoadOption(data); break;
    case 2: config.LoadExtra(data); break;
    default: config.LoadMapInfo(data); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged into the working directory: keep them out of the source tree.
    static char dir[] = "/tmp/quelmar-fuzz-XXXXXX";
    if (mkdtemp(dir)) (void)chdir(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 7) {
    case 0: FuzzScene(p, n); break;
    case 1: FuzzDat(p, n); break;
    case 2: FuzzBmp(p, n); break;
    default: FuzzConfig(data[0] % 7 - 3, p, n); break;
    }
    return 0;
}
