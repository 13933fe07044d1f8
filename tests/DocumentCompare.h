// Compares two documents member by member: every table (its entries, its
// length and its capacity, which the reading progress sizes), the header
// values, the document's own attributes and the working state. Reals are
// compared by their bits, so -0 and 0, or two NaNs of different payloads,
// differ. For the tests and the reader's fuzz target.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DazGaibu.h"
#include "DocumentAccess.h"

namespace q418::test {

inline auto Tie(const TDazEntAttr& a) { return std::tie(a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr); }

// The documents whose records DocumentDifference compares: a record names
// its attributes and its font by their place in its own document's
// tables, so two records compare by the values they name. Without them (Same called on
// its own) the places are compared.
struct AttrSides {
  const TJGdata* a = nullptr;
  const TJGdata* b = nullptr;
};
inline thread_local AttrSides attrSides;
inline auto Tie(const TDazEntLine& e) { return std::tie(e.att, e.CrvNo, e.x1, e.y1, e.x2, e.y2); }
inline auto Tie(const TDazEntCircle& e) { return std::tie(e.att, e.cx, e.cy, e.cr); }
inline auto Tie(const TDazEntArc& e) { return std::tie(e.att, e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); }
inline auto Tie(const TDazEntText& e) {
  return std::tie(e.att, e.no, e.cc, e.cn, e.mw, e.mh, e.md, e.x1, e.y1, e.x2, e.y2, e.fo, e.st);
}
inline auto Tie(const TDazEntPnt& e) { return std::tie(e.att, e.px, e.py); }
inline auto Tie(const TDazEntMark& e) { return std::tie(e.att, e.px, e.py, e.bai, e.ang, e.cod); }
inline auto Tie(const TDazEntDim& e) { return std::tie(e.att, e.lin, e.txt); }
inline auto Tie(const TDazEntBlk& e) { return std::tie(e.att, e.px, e.py, e.nam); }
inline auto Tie(const TDazEntSld2& e) { return std::tie(e.att, e.Color, e.x1, e.y1, e.x2, e.y2); }
inline auto Tie(const TDazEntSld3& e) { return std::tie(e.att, e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); }
inline auto Tie(const TDazEntSld4& e) {
  return std::tie(e.att, e.Color, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}
inline auto Tie(const TDazEntSldC& e) {
  return std::tie(e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}
inline auto Tie(const TDazEntSldD& e) {
  return std::tie(e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}
inline auto Tie(const TDazEntNo& e) { return std::tie(e.yn, e.no); }
inline auto Tie(const TDazIndPoint& e) { return std::tie(e.flg, e.x, e.y, e.sta); }
inline auto Tie(const TDazPLine& e) { return std::tie(e.x1, e.y1, e.x2, e.y2); }
inline auto Tie(const TMojisyu& e) { return std::tie(e.mw, e.mh, e.md, e.mc); }

// Picks the overload of Same. A record's Tie has to be declared above this point, because
// argument-dependent lookup searches q418 for these types, not q418::test.
template <class T>
concept Tied = requires(const T& t) { Tie(t); };

// Converts to any type, so that T{AnyField{}, ...} with one per member
// initialises an aggregate T.
struct AnyField {
  template <class T>
  operator T() const;
};

// How many members the aggregate T has: the most values it takes.
template <class T, class... Fields>
constexpr std::size_t FieldCount() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; })
    return FieldCount<T, Fields..., AnyField>();
  else
    return sizeof...(Fields);
}

// Tie(t) names every member of T, so a member added to a record without
// being added to its Tie fails to compile.
template <Tied T>
constexpr bool TiesEveryField = std::tuple_size_v<decltype(Tie(std::declval<const T&>()))> == FieldCount<T>();

static_assert(TiesEveryField<TDazEntAttr> && TiesEveryField<TDazEntNo> && TiesEveryField<TDazIndPoint> &&
              TiesEveryField<TDazPLine> && TiesEveryField<TMojisyu>);

inline bool Same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool Same(TDazAttrId a, TDazAttrId b);
bool Same(TDazFontId a, TDazFontId b);
template <class T>
  requires(!Tied<T>)
bool Same(const T& a, const T& b) {
  return a == b;
}
template <Tied T>
bool Same(const T& a, const T& b);
template <class T, class A>
bool Same(const std::vector<T, A>& a, const std::vector<T, A>& b);
template <class T, std::size_t N>
bool Same(const std::array<T, N>& a, const std::array<T, N>& b);

template <Tied T>
bool Same(const T& a, const T& b) {
  const auto ta = Tie(a);
  const auto tb = Tie(b);
  // The fold stops at the first pair that differs. A nested record such as att has a Tie of its
  // own, so its fields are compared by the same rules.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (Same(std::get<I>(ta), std::get<I>(tb)) && ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(ta)>>{});
}

inline bool Same(TDazAttrId a, TDazAttrId b) {
  if (attrSides.a == nullptr || attrSides.b == nullptr) return a == b;
  return Same(attrSides.a->Attr(a), attrSides.b->Attr(b));
}

inline bool Same(TDazFontId a, TDazFontId b) {
  if (attrSides.a == nullptr || attrSides.b == nullptr) return a == b;
  return attrSides.a->FontName(a) == attrSides.b->FontName(b);
}

template <class T, class A>
bool Same(const std::vector<T, A>& a, const std::vector<T, A>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

template <class T, std::size_t N>
bool Same(const std::array<T, N>& a, const std::array<T, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

// Collects the names of the members that differ.
class DocumentDiff {
 public:
  template <class T>
  void Check(const char* name, const T& a, const T& b) {
    if (!Same(a, b)) Note(name);
  }
  // A table: entries and length, and the capacity its growth chose.
  template <class T, class A>
  void Table(const char* name, const std::vector<T, A>& a, const std::vector<T, A>& b) {
    if (a.size() != b.size()) {
      Note(name, " length ", a.size(), b.size());
    } else if (a.capacity() != b.capacity()) {
      Note(name, " capacity ", a.capacity(), b.capacity());
    } else {
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i])) {
          Note(name, " entry ", i, i);
          break;
        }
      }
    }
  }
  // A member: a table as above, any other value as a whole.
  template <class T>
  void Member(const char* name, const T& a, const T& b) {
    Check(name, a, b);
  }
  template <class T, class A>
  void Member(const char* name, const std::vector<T, A>& a, const std::vector<T, A>& b) {
    Table(name, a, b);
  }
  const std::string& Text() const { return text_; }

 private:
  void Note(const char* name, const char* what = "", std::size_t a = 0, std::size_t b = 0) {
    if (!text_.empty()) text_ += ", ";
    text_ += name;
    // Lengths 2 and 3 give "EntArc length 2 vs 3"; equal numbers print once, and an empty what
    // leaves the name alone.
    if (*what != '\0') text_ += what + std::to_string(a) + (a == b ? "" : " vs " + std::to_string(b));
  }
  std::string text_;
};

// "" when the documents are the same, else the members that differ.
inline std::string DocumentDifference(TJGdata& a, TJGdata& b) {
  using A = DocumentAccess;
  DocumentDiff d;
  struct Sides {
    explicit Sides(AttrSides now) : before(attrSides) { attrSides = now; }
    ~Sides() { attrSides = before; }
    AttrSides before;
  } sides(AttrSides{&a, &b});
#define Q418_MEMBER(type, member, first) d.Member(#member, a.member, b.member);
  Q418_DOCUMENT_VALUES(Q418_MEMBER)
#undef Q418_MEMBER
  d.Check("WritesUtf8", a.WritesUtf8(), b.WritesUtf8());
  ForEachKind([&](auto kind) {
    using K = decltype(kind);
    static_assert(TiesEveryField<typename K::Record>);
    d.Check(K::countName, a.*K::count, b.*K::count);
    d.Table(K::tableName, a.*K::table, b.*K::table);
  });
  d.Table("e_Attrs", A::e_Attrs(a), A::e_Attrs(b));
  d.Check("e_Fonts", A::e_Fonts(a), A::e_Fonts(b));
  d.Check("t_MemN", a.t_MemN, b.t_MemN);
  d.Check("t_Mem", a.t_Mem.size(), b.t_Mem.size());
#define Q418_STYLE(type, member, first) d.Check(#member, A::Style(a).member, A::Style(b).member);
  Q418_STYLE_FIELDS(Q418_STYLE)
#undef Q418_STYLE
#define Q418_STATE(type, member, first) d.Check(#member, A::member(a), A::member(b));
  Q418_READING_STATE(Q418_STATE)
#undef Q418_STATE
  return d.Text();
}

}  // namespace q418::test
