// The lines an entity command writes: the geometry of one entity, and the
// attribute bits ("z1" to "z5") written before it. They depend on their
// arguments alone, never on the document's working state, so the
// re-emission of a large drawing can make them on worker threads ahead of
// the one pass that writes the attribute commands between them.
#pragma once

#include <string>
#include <string_view>

namespace q418 {

// Where such lines go: the document's queue, or a worker's own buffer.
class EntityLines {
 public:
  virtual void Put(std::u16string_view line) = 0;

  // The line being built, reused so that a line costs no allocation.
  std::u16string& Begin(std::u16string_view code) {
    line_.assign(code);
    return line_;
  }
  void Send() { Put(line_); }

 protected:
  EntityLines() = default;
  EntityLines(const EntityLines&) = delete;
  EntityLines& operator=(const EntityLines&) = delete;
  ~EntityLines() = default;

 private:
  std::u16string line_;
};

// Each writes what the entity command of the same name writes, and nothing
// where that command drops a degenerate entity.
void WriteAttrBits(EntityLines& out, bool at1, bool at2, bool at3, bool at4, bool at5);
void WriteAttrBits(EntityLines& out, int att);
void WriteLine(EntityLines& out, double x1, double y1, double x2, double y2);
void WriteTen(EntityLines& out, double x, double y);
void WriteMark(EntityLines& out, double x, double y, double bai, double ang, int cod);
void WriteCircle(EntityLines& out, double x, double y, double r);
void WriteArc(EntityLines& out, double x, double y, double r, double sa, double ea, double h, double ka);
void WriteText(EntityLines& out, int no, double x1, double y1, double x2, double y2, const std::u16string& m);
void WriteDim(EntityLines& out, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
              double tx2, double ty2, const std::u16string& m);
void WriteSolid2(EntityLines& out, double x1, double y1, double x2, double y2);
void WriteSolid3(EntityLines& out, double x1, double y1, double x2, double y2, double x3, double y3);
void WriteSolid4(EntityLines& out, double x1, double y1, double x2, double y2, double x3, double y3,
                 double x4, double y4);
void WriteSolidC(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                 int cod);
void WriteSolidD(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                 int cod);
void WriteSolidO(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                 double ri);
void WriteSolidG(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                 double ri);

}  // namespace q418
