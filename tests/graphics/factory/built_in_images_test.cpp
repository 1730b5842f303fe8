// The image factory's built-in control images: one per identifier, kept once made,
// drawn only in the UIQ colours of the shell and masked with white or green.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/test_host.h"

namespace {

using kztest::Ref;

// Gives each test a shell and an image factory made by the same host, so the colours the shell
// translates can be compared with the pixels the factory draws.
class BuiltInImages : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the lines below create their objects through its host_.
    kztest::ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create<IShell2>(L"CShell", shell_.put()));
    ASSERT_HRESULT_SUCCEEDED(host_.create<IImageFactory>(L"CImageFactory", factory_.put()));
  }
  long translated(long logical) {
    // A failed translation leaves -1, which is no RGB value and so matches no pixel.
    long rgb = -1;
    EXPECT_HRESULT_SUCCEEDED(shell_->TranslateColor(logical, &rgb));
    return rgb;
  }
  Ref<IShell2> shell_;
  Ref<IImageFactory> factory_;
};

TEST_F(BuiltInImages, EachIdentifierGivesOneKeptImage) {
  for (int id = 0; id < IMAGEFACTORY_NUM_IMAGES; ++id) {
    // Both references are held during the comparison. If the first were released early, a newly
    // made image could get the same address and pass for the kept one.
    Ref<IImage> first, again;
    ASSERT_HRESULT_SUCCEEDED(factory_->image(static_cast<ImageFactoryIdConstants>(id), first.put())) << id;
    ASSERT_HRESULT_SUCCEEDED(factory_->image(static_cast<ImageFactoryIdConstants>(id), again.put())) << id;
    EXPECT_EQ(first.get(), again.get()) << "image " << id << " is made again";
  }
  // The valid identifiers run from 0 to IMAGEFACTORY_NUM_IMAGES - 1; the cases sit just outside
  // both ends and far beyond. A refusal must also leave the caller's pointer empty.
  for (int id : {-1, static_cast<int>(IMAGEFACTORY_NUM_IMAGES), 1000}) {
    Ref<IImage> image;
    EXPECT_EQ(factory_->image(static_cast<ImageFactoryIdConstants>(id), image.put()), E_FAIL) << id;
    EXPECT_FALSE(image) << id;
  }
  // The identifier is valid here, so the null result pointer alone causes the error.
  EXPECT_EQ(factory_->image(IMAGEFACTORY_UIQ_CHECK, nullptr), E_POINTER);
}

TEST_F(BuiltInImages, PixelsAreUiqColoursOrTheMask) {
  // The colours come from the shell rather than from fixed numbers, so the test follows the
  // shell's own table.
  const std::set<long> palette = {translated(KZ_LOGCOLOR_UIQ_EXTRA1), translated(KZ_LOGCOLOR_UIQ_EXTRA2),
                                  translated(KZ_LOGCOLOR_UIQ_EXTRA3), translated(KZ_LOGCOLOR_UIQ_EXTRA4),
                                  translated(KZ_LOGCOLOR_UIQ_EXTRA6), translated(KZ_LOGCOLOR_UIQ_WINDOWBACKGROUND)};
  for (int id = 0; id < IMAGEFACTORY_NUM_IMAGES; ++id) {
    Ref<IImage> image;
    ASSERT_HRESULT_SUCCEEDED(factory_->image(static_cast<ImageFactoryIdConstants>(id), image.put())) << id;
    VARIANT_BOOL masked = VARIANT_FALSE;
    long mask = -1;
    image->get_Masked(&masked);
    image->get_TransparentColor(&mask);
    EXPECT_NE(masked, VARIANT_FALSE) << id;
    EXPECT_TRUE(mask == 0xFFFFFF || mask == 0x00FF00) << id;
    short width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    Ref<ICanvas> canvas;
    ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(canvas.put())) << id;
    int painted = 0;
    for (short y = 0; y < height; ++y) {
      for (short x = 0; x < width; ++x) {
        long colour = -1;
        canvas->get_Pixel(x, y, &colour);
        // Pixels in the mask colour are the transparent part and need not be in the palette.
        if (colour == mask) continue;
        ++painted;
        EXPECT_TRUE(palette.count(colour))
            << "image " << id << " pixel " << x << "," << y << " is " << std::hex << colour;
      }
    }
    // An image made of nothing but mask would pass the colour check above without a single
    // comparison.
    EXPECT_GT(painted, 0) << id;
  }
}

TEST_F(BuiltInImages, TheMaskIsNeverAColourOfThePicture) {
  // The radio button of Series 60 sits on the white window background: its mask is green.
  Ref<IImage> radio;
  ASSERT_HRESULT_SUCCEEDED(factory_->image(IMAGEFACTORY_NS60_RADIO, radio.put()));
  long mask = -1;
  radio->get_TransparentColor(&mask);
  // The reason for the green mask: with a white one, the white background pixels of the picture
  // would turn transparent too.
  EXPECT_EQ(translated(KZ_LOGCOLOR_UIQ_WINDOWBACKGROUND), 0xFFFFFF);
  EXPECT_EQ(mask, 0x00FF00);
  // A picture drawn in the frame colour only keeps white as its mask.
  Ref<IImage> check;
  ASSERT_HRESULT_SUCCEEDED(factory_->image(IMAGEFACTORY_UIQ_CHECK, check.put()));
  check->get_TransparentColor(&mask);
  EXPECT_EQ(mask, 0xFFFFFF);
}

}  // namespace
