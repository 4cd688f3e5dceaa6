// The comment block of a slot.
#include "render/comments.h"

namespace karvo::render {

// The comment rows come with the program's text drawing.
void Cmt(int, const std::string&, const model::FormatData&, const GraphGeometry&, const Target&,
         PageProgress&) {}

}  // namespace karvo::render
