#include "kit/paint_slot.hpp"

#include <imgui_internal.h>

#include <vector>

namespace tarnwick::ui::kit {
namespace {

// A slot's command carries this callback until it is filled, so Dear ImGui
// neither merges it with its neighbours nor draws it.
void empty_slot(const ImDrawList*, const ImDrawCmd*) {}

}  // namespace

PaintSlot reserve_paint(ImDrawList* list) {
    list->AddCallback(&empty_slot, nullptr);
    PaintSlot slot{list, list->CmdBuffer.Size - 2};
    // AddCallback leaves a fresh command after the callback's for what follows.
    if (slot.cmd < 0 || list->CmdBuffer[slot.cmd].UserCallback != &empty_slot) slot.cmd = list->CmdBuffer.Size - 1;
    return slot;
}

void fill_paint(const PaintSlot& slot, const std::function<void(ImDrawList*)>& paint) {
    ImDrawList* list = slot.list;
    if (!list || slot.cmd < 0 || slot.cmd >= list->CmdBuffer.Size) return;
    if (list->CmdBuffer[slot.cmd].UserCallback != &empty_slot) return;  // filled already

    // Paint into a scratch list with the slot's clip rectangle and texture.
    ImDrawList scratch(ImGui::GetDrawListSharedData());
    scratch._ResetForNewFrame();
    scratch.Flags = list->Flags;
    const ImDrawCmd header = list->CmdBuffer[slot.cmd];
    scratch.PushClipRect({header.ClipRect.x, header.ClipRect.y}, {header.ClipRect.z, header.ClipRect.w});
    scratch.PushTextureID(header.TextureId);
    paint(&scratch);

    std::vector<ImDrawIdx> indices;
    for (const ImDrawCmd& c : scratch.CmdBuffer) {
        if (c.UserCallback) continue;
        for (unsigned i = 0; i < c.ElemCount; ++i)
            indices.push_back(static_cast<ImDrawIdx>(scratch.IdxBuffer[c.IdxOffset + i] + c.VtxOffset));
    }
    const int vtx_count = scratch.VtxBuffer.Size;
    if (indices.empty() || vtx_count == 0) return;

    ImDrawCmd& cmd = list->CmdBuffer[slot.cmd];
    const int first_vtx = list->VtxBuffer.Size;
    unsigned base = static_cast<unsigned>(first_vtx) - cmd.VtxOffset;
    if (sizeof(ImDrawIdx) == 2 && base + vtx_count >= (1u << 16)) {
        if (!(list->Flags & ImDrawListFlags_AllowVtxOffset)) return;  // cannot be addressed: leave it empty
        cmd.VtxOffset = first_vtx;
        base = 0;
    }
    for (auto& i : indices) i = static_cast<ImDrawIdx>(i + base);

    // Vertices go to the end; indices into the slot's place.
    list->VtxBuffer.resize(first_vtx + vtx_count);
    memcpy(list->VtxBuffer.Data + first_vtx, scratch.VtxBuffer.Data, vtx_count * sizeof(ImDrawVert));
    const int at = static_cast<int>(cmd.IdxOffset);
    const int n = static_cast<int>(indices.size());
    const int old = list->IdxBuffer.Size;
    list->IdxBuffer.resize(old + n);
    memmove(list->IdxBuffer.Data + at + n, list->IdxBuffer.Data + at, (old - at) * sizeof(ImDrawIdx));
    memcpy(list->IdxBuffer.Data + at, indices.data(), n * sizeof(ImDrawIdx));
    cmd.UserCallback = nullptr;
    cmd.ElemCount = n;
    for (int c = slot.cmd + 1; c < list->CmdBuffer.Size; ++c) list->CmdBuffer[c].IdxOffset += n;

    // What is drawn next indexes past the vertices added here.
    list->_VtxCurrentIdx += vtx_count;
    list->_VtxWritePtr = list->VtxBuffer.Data + list->VtxBuffer.Size;
    list->_IdxWritePtr = list->IdxBuffer.Data + list->IdxBuffer.Size;
}

}  // namespace tarnwick::ui::kit
