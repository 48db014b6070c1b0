// The game's own labels held against an independent renderer (Pango over HarfBuzz and
// FriBidi, ../shared/tools/text-reference) in the same font: the same ink pieces, about the
// same width, and the words and numbers in the same order from left to right. Every label
// is a right-to-left paragraph, so the reference is told so with a leading RLM (U+200F).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "garage/garage_controller.h"
#include "platform/text/text_layout.h"
#include "platform/text/text_raster.h"
#include "run/player_stats_formatter.h"
#include "texts/game_texts.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;

// The shared tools sit beside the project's checkout, <root>/../shared/tools, or beside a
// folder further up for a checkout in a subfolder (a worktree).
std::string FindReferenceTool() {
    for (fs::path dir = fs::path(ROADLOOM_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path tool = dir / "shared" / "tools" / "text-reference";
        if (access(tool.c_str(), X_OK) == 0) return tool.string();
        if (dir == dir.parent_path()) break;
    }
    return {};
}

TextStyle Style() {
    TextStyle s;
    s.fontSize = 40.0f;  // the reference's 30 pt at its 96 dpi
    s.alignH = TextAlignH::Left;
    s.alignV = TextAlignV::Middle;
    s.wrap = false;
    s.direction = TextDirection::RightToLeft;
    return s;
}

InkImage Ours(const std::string& text) {
    TextLayout l;
    LayoutText(text, Style(), 1400, 200, l);
    return RasterizeLayout(l, 1400, 200);
}

InkImage Reference(const std::string& tool, const std::string& shown, const std::string& file) {
    const std::string path = ::testing::TempDir() + file;
    // The text goes through the shell in single quotes; none of the table's texts has one.
    const std::string cmd = "'" + tool + "' '\u200f" + shown + "' '" + path + "' 30 >/dev/null 2>&1";
    InkImage img;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(LoadPngAsInk(path, img)) << path;
    return img;
}

struct Box {
    int x0, y0, x1, y1;  // ink, exclusive ends
};
bool InkBox(const InkImage& img, Box& b, int threshold = 40) {
    b = {img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) >= threshold) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b.x1 > b.x0;
}

// Where a piece, drawn alone by the same renderer, stands in the whole line: the left edge
// of its ink, and how well it matched (mean difference, 0 = exact, 1 = nothing alike).
struct Found {
    int x = -1;
    float difference = 1.0f;
};
Found Locate(const InkImage& whole, const InkImage& piece) {
    Box pb, wb;
    if (!InkBox(piece, pb) || !InkBox(whole, wb)) return {};
    const int w = pb.x1 - pb.x0, h = pb.y1 - pb.y0;
    // Columns of ink first, to find a few candidates quickly, then the picture itself near them.
    std::vector<int> wholeCols(static_cast<size_t>(whole.width), 0), pieceCols(static_cast<size_t>(w), 0);
    for (int x = 0; x < whole.width; ++x)
        for (int y = 0; y < whole.height; ++y) wholeCols[static_cast<size_t>(x)] += whole.at(x, y);
    for (int x = 0; x < w; ++x)
        for (int y = pb.y0; y < pb.y1; ++y) pieceCols[static_cast<size_t>(x)] += piece.at(pb.x0 + x, y);
    std::vector<std::pair<long long, int>> candidates;
    for (int x = std::max(0, wb.x0 - 4); x + w <= std::min(whole.width, wb.x1 + 4); ++x) {
        long long d = 0;
        for (int k = 0; k < w; ++k)
            d += std::abs(wholeCols[static_cast<size_t>(x + k)] - pieceCols[static_cast<size_t>(k)]);
        candidates.push_back({d, x});
    }
    std::sort(candidates.begin(), candidates.end());
    Found best;
    for (size_t c = 0; c < std::min<size_t>(candidates.size(), 8); ++c)
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                const int x = candidates[c].second + dx, y = pb.y0 + dy;
                if (x < 0 || x + w > whole.width || y < 0 || y + h > whole.height) continue;
                long long d = 0;
                for (int j = 0; j < h; ++j)
                    for (int k = 0; k < w; ++k) d += std::abs(whole.at(x + k, y + j) - piece.at(pb.x0 + k, pb.y0 + j));
                const float mean = static_cast<float>(d) / (255.0f * static_cast<float>(w * h));
                if (mean < best.difference) best = {x, mean};
            }
    return best;
}

// The words and numbers of a text as shown: pieces between spaces that hold a letter or a digit.
std::vector<std::string> Pieces(const std::string& shown) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find(' ', start);
        if (end == std::string::npos) end = shown.size();
        const std::string piece = shown.substr(start, end - start);
        const auto wordOrNumber = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x80 || std::isalnum(u);
        };
        if (std::any_of(piece.begin(), piece.end(), wordOrNumber)) out.push_back(piece);
        start = end + 1;
    }
    return out;
}

TEST(ReferenceRendererTest, TheGamesLabelsMatchTheReferenceInInkWidthAndOrder) {
    const std::string tool = FindReferenceTool();
    if (tool.empty()) GTEST_SKIP() << "the reference renderer shared/tools/text-reference is missing beside the project";
    if (std::system("command -v pango-view >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pango-view is not installed (pango1.0-tools, installed by tools/setup.sh)";
    ASSERT_TRUE(FontLibrary::Available()) << "install fonts-noto-core";

    const auto N = [](long long v) { return PlayerStatsFormatter::GroupThousands(v); };
    const auto F = [](TextId id, std::initializer_list<std::string_view> args) { return GameTexts::Format(id, args); };
    // Written as the screens write them: number pairs, numbers with Persian separators, and
    // digits among words. Each has its words and numbers once, so each piece has one place.
    const std::vector<std::string> labels = {
        N(250) + " / " + N(900),                                              // a statistics pair
        F(TextId::MissionProgress, {N(600), N(1200)}),                        // a mission's progress
        F(TextId::GarageHealthValue, {"1", "3"}),                             // a car's health
        F(TextId::StatsLastCoinsNuts, {N(64), N(3)}),                         // the last run's pair
        F(TextId::GaragePrice, {N(5000)}),
        F(TextId::GarageRepairPrice, {N(15)}),
        PlayerStatsFormatter::FormatDistance(123456.0f),
        F(TextId::RunScore, {"1250"}),
        F(TextId::RunCoins, {"12"}),
        F(TextId::MissionsCompletion, {"2", "3"}),
        F(TextId::MissionsStreak, {"4"}),
        F(TextId::MissionsReset, {"05:03:09"}),
        GameTexts::Get(TextId::MissionDistanceDescription),
        F(TextId::OfferCoinsReward, {"15"}),
        F(TextId::GarageCoinsRewarded, {"40"}),
        GarageController::FormatSpeed(1.25f),
        GameTexts::Get(TextId::NewRecord),
        "سکه 12 و 3",
    };
    std::string report;
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::string shown = ToPersianDigits(labels[i]);
        SCOPED_TRACE(shown);
        const InkImage ours = Ours(labels[i]);
        const InkImage ref = Reference(tool, shown, "reference_" + std::to_string(i) + ".png");
        EXPECT_EQ(CountInkComponents(ours), CountInkComponents(ref));
        int a0, a1, b0, b1;
        ASSERT_TRUE(InkColumns(ours, a0, a1));
        ASSERT_TRUE(InkColumns(ref, b0, b1));
        EXPECT_NEAR(float(a1 - a0), float(b1 - b0), 0.08f * float(b1 - b0));

        // Each piece located in both pictures; their left-to-right orders must agree.
        const std::vector<std::string> pieces = Pieces(shown);
        std::vector<std::pair<int, size_t>> ourOrder, refOrder;
        for (size_t p = 0; p < pieces.size(); ++p) {
            const Found o = Locate(ours, Ours(pieces[p]));
            const Found r = Locate(ref, Reference(tool, pieces[p], "reference_" + std::to_string(i) + "_" +
                                                                     std::to_string(p) + ".png"));
            EXPECT_LT(o.difference, 0.12f) << "\"" << pieces[p] << "\" is not where our line shows it";
            EXPECT_LT(r.difference, 0.12f) << "\"" << pieces[p] << "\" is not where the reference shows it";
            ourOrder.push_back({o.x, p});
            refOrder.push_back({r.x, p});
        }
        std::sort(ourOrder.begin(), ourOrder.end());
        std::sort(refOrder.begin(), refOrder.end());
        std::string ourSeq, refSeq;
        for (size_t p = 0; p < pieces.size(); ++p) {
            ourSeq += (p ? " | " : "") + pieces[ourOrder[p].second];
            refSeq += (p ? " | " : "") + pieces[refOrder[p].second];
        }
        if (ourSeq != refSeq)
            report += shown + ":\n  ours, left to right:      " + ourSeq + "\n  reference, left to right: " + refSeq + "\n";
    }
    EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace rl::test
