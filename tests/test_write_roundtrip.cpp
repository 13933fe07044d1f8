// A file read, sent again with S_EntAll and read back gives the same
// entities in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DazGaibu.h"
#include "MyFunc.h"
#include "Platform.h"
#include "WriteTestUtil.h"

using namespace q418;
using namespace q418::test;

namespace {

// Every kind with changing attributes, a polyline, a dimension, attribute
// bits, a block insert (not written back), a zero-length line and a flat
// arc (the commands drop them). S_EntAll does not write polylines back as
// blocks, so membership is left out of the comparison.
const char kFile[] =
    "\xEF\xBB\xBF"
    "hk 0\r\nhzs 420 297\r\nlg1\r\nly2\r\nlc3\r\nlt4\r\nlw5\r\n"
    "0 0 10 10.125\r\n"
    "z1\r\nz3\r\n1 1 1 1\r\n"
    "lc10 65280\r\nsl 0 0 1 0 1 1 0 1\r\nsl 0 0 5 0 5 5\r\nsl 0 0 2 2\r\n"
    "lc7\r\npl\r\n0 0 1 0\r\n1 0 1 1\r\n1 1 0 0.333333333333333\r\n#\r\n"
    "lgA\r\nlyF\r\nci 5 5 3\r\nci 5 5 3 0 90 1 0\r\nci 5 5 3 0 90 0 0\r\n"
    "pn6\r\npt 1 2\r\npt 3 4 2 45 5\r\n"
    "BL 1 1 \"block name\r\n"
    "cn3\r\ncc2\r\ncn\"$Sans Serif\r\nch 10 50 60 50 \"平面図 (1)\r\ncv 0 0 0 1 \"  x \"q\" =\r\n"
    "cn0 2.5 3.5 0.5 4\r\nz5\r\nco 1e-5 -0 1 1 \"small\r\n"
    "msg\r\n0 0 3 4\r\ncs 1 1 1 0 \"5\r\n#\r\n"
    "sc 0 0 2 1 0 0 90 5\r\nse 0 0 2 1 0 0 90 100\r\nso 0 0 2 1 0 0 90 1\r\nsg 0 0 2 1 0 0 90 1.5\r\n"
    "lg0\r\nly0\r\n";

struct Entity {
  int kind;
  std::string text;  // attributes and values as the file carries them
  bool operator==(const Entity&) const = default;
};

std::string F(double v) { return platform::ToUtf8(FloatToText(v)); }
std::string I(int v) { return std::to_string(v); }
std::string Att(const TDazEntAttr& a) {
  return I(a.LGrp) + "/" + I(a.Lay) + "/" + I(a.Col) + "/" + I(a.Ltp) + "/" + I(a.Wid) + "/" +
         I(a.Attr) + " ";
}
std::string Text(const TJGdata& d, const TDazEntText& t) {
  return I(t.no) + " " + I(t.cc) + " " + I(t.cn) + " " + F(t.mw) + " " + F(t.mh) + " " +
         F(t.md) + " " + F(t.x1) + " " + F(t.y1) + " " + F(t.x2) + " " + F(t.y2) + " " +
         platform::ToUtf8(d.FontName(t.fo)) + "|" + platform::ToUtf8(t.st);
}

std::vector<Entity> Entities(const TJGdata& d) {
  std::vector<Entity> out;
  for (int i = 0; i < d.EntN; ++i) {
    const TDazEntNo e = d.EntNo[static_cast<std::size_t>(i)];
    const auto n = static_cast<std::size_t>(e.no);
    std::string s = "?";
    switch (static_cast<EntKind>(e.yn)) {
      case kEntLine: { const auto& r = d.EntLine[n]; s = Att(d.Attr(r.att)) + F(r.x1) + " " + F(r.y1) + " " + F(r.x2) + " " + F(r.y2); break; }
      case kEntCircle: { const auto& r = d.EntCirc[n]; s = Att(d.Attr(r.att)) + F(r.cx) + " " + F(r.cy) + " " + F(r.cr); break; }
      case kEntArc: { const auto& r = d.EntArc[n]; s = Att(d.Attr(r.att)) + F(r.cx) + " " + F(r.cr) + " " + F(r.sa) + " " + F(r.ea) + " " + F(r.he) + " " + F(r.ka); break; }
      case kEntText: s = Att(d.Attr(d.EntText[n].att)) + Text(d, d.EntText[n]); break;
      case kEntPoint: { const auto& r = d.EntPnt[n]; s = Att(d.Attr(r.att)) + F(r.px) + " " + F(r.py); break; }
      case kEntMark: { const auto& r = d.EntMark[n]; s = Att(d.Attr(r.att)) + F(r.px) + " " + F(r.bai) + " " + F(r.ang) + " " + I(r.cod); break; }
      case kEntDim: { const auto& r = d.EntDim[n]; s = Att(d.Attr(r.att)) + Att(d.Attr(r.lin.att)) + F(r.lin.x2) + " " + F(r.lin.y2) + " " + Text(d, r.txt); break; }
      case kEntBlock: continue;  // block inserts are not written back
      case kEntSolid2: { const auto& r = d.EntSld2[n]; s = Att(d.Attr(r.att)) + I(r.Color) + " " + F(r.x2) + " " + F(r.y2); break; }
      case kEntSolid3: { const auto& r = d.EntSld3[n]; s = Att(d.Attr(r.att)) + I(r.Color) + " " + F(r.x2) + " " + F(r.y3); break; }
      case kEntSolid4: { const auto& r = d.EntSld4[n]; s = Att(d.Attr(r.att)) + I(r.Color) + " " + F(r.x3) + " " + F(r.y4); break; }
      case kEntSolidC: case kEntSolidE: { const auto& r = e.yn == kEntSolidC ? d.EntSldC[n] : d.EntSldE[n]; s = Att(d.Attr(r.att)) + F(r.cr) + " " + F(r.he) + " " + F(r.da) + " " + I(r.fl); break; }
      case kEntSolidO: case kEntSolidG: { const auto& r = e.yn == kEntSolidO ? d.EntSldO[n] : d.EntSldG[n]; s = Att(d.Attr(r.att)) + F(r.cr) + " " + F(r.da) + " " + F(r.ri); break; }
    }
    out.push_back({e.yn, s});
  }
  return out;
}

TEST(RoundTrip, ReadWriteReadKeepsTheEntities) {
  ScratchDir dir;
  const auto first = dir.path() / "first.txt";
  const auto second = dir.path() / "second.txt";
  WriteBytes(first, kFile);

  TJGdata a;
  ASSERT_TRUE(a.OpenTempFile(PathText(first)));
  a.S_Init();
  a.SendMem(u"hd");
  a.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(a.SaveTempFile(PathText(second)));

  TJGdata b;
  ASSERT_TRUE(b.OpenTempFile(PathText(second)));
  EXPECT_TRUE(b.MojiCode);

  // What the commands drop is gone; everything else matches in order.
  std::vector<Entity> want;
  for (const Entity& e : Entities(a)) {
    if (e.kind == kEntArc && e.text.ends_with(" 90 0 0")) continue;  // the flat arc
    if (e.kind == kEntLine && e.text.ends_with(" 1 1 1 1")) continue;  // the zero-length line
    want.push_back(e);
  }
  const std::vector<Entity> got = Entities(b);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].text, want[i].text) << i;
  EXPECT_EQ(want.size() + 2, Entities(a).size());
  // The dropped line's bits (z1, z3) did not move onto the solid after it.
  EXPECT_EQ(b.Attr(b.EntSld4[0].att).Attr, 0);
}

}  // namespace
