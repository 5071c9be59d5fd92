// Drawing the default skin with a full menu into a 250 x 250 bitmap, and hit testing a point on
// its outer ring; each in turns with a baseline: compositing the same pictures straight into the bitmap,
// and one pixel test of a single image.

#include "WheelFixture.h"
#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

namespace {

using namespace wheel_test;

// The default skin in a temporary bundle, a menu of eight commands with a submenu of eight, and a
// wheel showing both.
class Setting : public WheelFixture {
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        InstallDefaultSkin();
        std::string commands, top, sub;
        for (int i = 0; i < 8; ++i) {
            const std::string id = 'c' + std::to_string(i);
            commands += Command(id, "Cmd " + std::to_string(i), "<ShortName>C" + std::to_string(i) + "</ShortName>");
            top += "<MenuItem" + std::string(i == 0 ? " SubmenuID=\"Sub\"" : "") + ">" + id + "</MenuItem>";
            sub += "<MenuItem" + std::string(i == 0 ? " SubmenuID=\"Deeper\"" : "") + ">" + id + "</MenuItem>";
        }
        WriteCommands("Bench", commands);
        WriteFile(UserRoot() / "Bench" / "Top", "<Menu>" + top + "</Menu>");
        WriteFile(UserRoot() / "Bench" / "Sub", "<Menu>" + sub + "</Menu>");
        WriteFile(UserRoot() / "Bench" / "Deeper", "<Menu>" + top + "</Menu>");
        palette.reset(orbimenuMenuCmds::GetCmdSet(CF(L"Bench")));
        palette->LoadCommands(orbimenu::kSetFolder);
        wheel.LoadMenu(orbimenuMenu::CreateMenu(Folder(UserRoot() / "Bench" / "Top"), nullptr), palette.get());
        wheel.OpenSubmenu(1);
        wheel.OpenSubmenu(9);
    }
    void Close()
    {
        wheel.LoadMenu(nullptr, static_cast<unsigned short>(0));
        palette->Flush();
        palette.reset();
        TearDown();
    }

    trl::auto_retained<orbimenuMenuCmds> palette;
    RecordingWheel wheel;
};

// Baseline: the same layer pictures composited straight into the bitmap.
void BM_DrawDefaultSkinFullMenu(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    Canvas canvas(250, 250);
    std::vector<const ImageInfo*> pictures;
    for (std::size_t i = 0; i < setting.wheel.Skin()->levels.size(); ++i)
        for (std::size_t j = 0; j < setting.wheel.Skin()->levels[i]->layers.size(); ++j)
            pictures.push_back(&setting.wheel.Skin()->levels[i]->layers[j]->images[Layer::kPicture]);
    const auto draw = [&] {
        return bench_support::TimedCpu([&] {
            canvas.Clear();
            setting.wheel.Draw(canvas.Context(), true);
            return true;
        }, "");
    };
    const auto composite = [&] {
        return bench_support::TimedCpu([&] {
            canvas.Clear();
            for (const ImageInfo* picture : pictures)
                picture->image->Draw(canvas.Context(), picture->rect);
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, draw, composite);
    setting.Close();
}
BENCHMARK(BM_DrawDefaultSkinFullMenu)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Baseline: one pixel test of one image into a 1 x 1 bitmap.
void BM_HitTestOuterRing(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    const CGPoint outer = CGPointMake(125 + 111, 125 + 3);
    if (setting.wheel.HitTest(outer, nullptr) < 17) {
        state.SkipWithError("the point is not on the outer ring");
        setting.Close();
        return;
    }
    const ImageInfo& picture = setting.wheel.Skin()->levels[2]->layers[2]->images[Layer::kMask];
    UInt32 pixel = 0;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(&pixel, 1, 1, 8, 4, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    const auto hitTest = [&] {
        return bench_support::TimedCpu([&] { return setting.wheel.HitTest(outer, nullptr) >= 17; }, "the hit test moved");
    };
    const auto pixelTest = [&] {
        return bench_support::TimedCpu([&] {
            pixel = 0;
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, -236, -128);
            picture.image->Draw(context, picture.rect);
            CGContextRestoreGState(context);
            benchmark::DoNotOptimize(pixel);
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, hitTest, pixelTest);
    CGContextRelease(context);
    setting.Close();
}
BENCHMARK(BM_HitTestOuterRing)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
