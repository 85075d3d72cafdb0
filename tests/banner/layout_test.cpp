// The proportional layout in twips and the font choice.
#include "banner/banner_fonts.h"
#include "banner/banner_layout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brivana {
namespace {

using C = Control;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const std::vector<std::pair<double, double>> cases = {
        {155.56, 156}, {66.5, 66}, {78.5, 78}, {67.5, 68}, {-2.5, -2}, {2.4999, 2}, {0.5, 0}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(LayoutBanner, WorkedExampleFor1024x768) {
    // Banner window 1024 x 67 pixels at 15 twips per pixel.
    BannerGeometry g = DesignGeometry();
    g[C::lblLiveQuoteValue].width = 30; // the empty value label's own size
    g[C::lblLiveQuoteValue].height = 195;
    const LayoutMeasures m = LayoutBanner(g, 15360, 1005);

    EXPECT_EQ(m.M, 156);
    EXPECT_EQ(m.RH, 304);
    EXPECT_EQ(m.Y1, 94);
    EXPECT_EQ(m.Y2, 414);
    EXPECT_EQ(m.CW, 2920);
    EXPECT_EQ(m.G, 146);
    EXPECT_DOUBLE_EQ(g[C::Lbdata].width, 12000);
    EXPECT_DOUBLE_EQ(g[C::Lbdata].top, 753.75);
    EXPECT_DOUBLE_EQ(g[C::Lbdata].height, 251.25);

    // The three columns.
    EXPECT_DOUBLE_EQ(g[C::cboStockID].left, 156);
    EXPECT_DOUBLE_EQ(g[C::lblStockTime].left, 156);
    EXPECT_DOUBLE_EQ(g[C::lblLiveQuote].left, 3338.8);
    EXPECT_DOUBLE_EQ(g[C::lblBidAsk].left, 3338.8);
    EXPECT_DOUBLE_EQ(g[C::lblAlert].left, 6404.8);
    EXPECT_DOUBLE_EQ(g[C::lblChart].left, 6404.8);
    for (C c :
         {C::lblAlert, C::lblBidAsk, C::lblStockTime, C::lblLiveQuote, C::lblChart, C::cboStockID})
        EXPECT_DOUBLE_EQ(g[c].width, 2920) << ControlName(c).toStdString();

    // The advert: 2978.4 wide when placed at 9407.6, then widened by 50.
    EXPECT_DOUBLE_EQ(g[C::picAdv].left, 9407.6);
    EXPECT_DOUBLE_EQ(g[C::picAdv].width, 3028.4);
    EXPECT_DOUBLE_EQ(g[C::picAdv].top, 94 - 55);
    EXPECT_DOUBLE_EQ(g[C::picAdv].height, (753.75 - 94) * 0.8 + 100);
    EXPECT_DOUBLE_EQ(g[C::cmd_close].left, 15105);
    EXPECT_DOUBLE_EQ(g[C::cmd_minmize].left, 14850);
    EXPECT_DOUBLE_EQ(g[C::cmd_close].top, 94);

    // Later rules read what earlier ones left.
    EXPECT_DOUBLE_EQ(g[C::lblDataDisplay].width, 12000);
    EXPECT_DOUBLE_EQ(g[C::lblWarnBottom].left, 6404.8 + 2920.0 * 720 / 2745);
    EXPECT_DOUBLE_EQ(g[C::lblVolumeValue].width,
                     g[C::lblWarnTop].left - g[C::lblWarnBottom].left + g[C::lblWarnTop].width);
    EXPECT_DOUBLE_EQ(g[C::imgArrow].left, g[C::lblLiveQuoteValue].left + 16 * 30);
    EXPECT_DOUBLE_EQ(g[C::imgArrow].height, 195);
    EXPECT_DOUBLE_EQ(g[C::cmdAddStock].top, 94 * 1.8);
    EXPECT_DOUBLE_EQ(g[C::cmdAddStock].left,
                     9407.6 + 3028.4 + (15105 - 9407.6 - 3028.4 - 2010) / 2 + 100);
    EXPECT_DOUBLE_EQ(g[C::picLogo].top, 94 * 1.8 + 304 + 2);
    EXPECT_DOUBLE_EQ(g[C::lblCopyRight].top, 753.75);
    // What no rule sets keeps its design value.
    EXPECT_DOUBLE_EQ(g[C::lblCopyRight].left, 8775);
    EXPECT_DOUBLE_EQ(g[C::picLogo].width, 525);
    EXPECT_DOUBLE_EQ(g[C::Image_vexasymbol].top, 675);
    EXPECT_DOUBLE_EQ(g[C::imgBackGround].height, 1005 * 1.15);
}

struct RecordingFonts : BannerFontTarget {
    std::vector<std::string> log;
    void setFontName(Control c, const QString& name) override {
        log.push_back(ControlName(c).toStdString() + " " + name.toStdString());
    }
    void setFontSize(Control c, double points) override {
        log.push_back(ControlName(c).toStdString() + " " + std::to_string(int(points * 10)));
    }
};

TEST(BannerFonts, NameByScreenHeightThenSizesGroupByGroup) {
    for (auto [height, name] : {std::pair<int16_t, std::string>{480, "Terminal"},
                                {499, "Terminal"},
                                {500, "Tahoma"},
                                {768, "Tahoma"}}) {
        RecordingFonts fonts;
        ApplyBannerFonts(fonts, height);
        ASSERT_EQ(fonts.log.size(), 28u);
        EXPECT_EQ(fonts.log[0], "cboStockID " + name);
        EXPECT_EQ(fonts.log[13], "lblLiveQuoteValue " + name);
    }

    RecordingFonts fonts;
    SetBannerFonts(fonts, "X", 1, 2, 3);
    const std::vector<std::string> sizes(fonts.log.begin() + 14, fonts.log.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{
                         "cboStockID 10", "lblStockTime 10", "lblLiveQuote 10", "lblBidAsk 10",
                         "lblAlert 10", "lblChart 10", "lblAskValue 10", "lblBidValue 10",
                         "lblLiveQuoteValue 10", "Lbdata 20", "lblDataDisplay 20",
                         "lblWarnBottom 30", "lblWarnTop 30", "cmdAddStock 30"}));
    const std::vector<std::string> names(fonts.log.begin(), fonts.log.begin() + 14);
    EXPECT_EQ(names[6], "cmdAddStock X");
    EXPECT_EQ(names[7], "Lbdata X");
    for (const std::string& entry : names)
        EXPECT_EQ(entry.find("lblVolumeValue"), std::string::npos);
}

} // namespace
} // namespace brivana
