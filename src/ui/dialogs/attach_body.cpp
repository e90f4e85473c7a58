// "Attach": the phone layout's way to a file dialog, for pictures, videos
// or any file.
#include "app/app.hpp"
#include "theme/palette.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "kit/buttons.hpp"
#include "kit/layout.hpp"
#include "kit/overlay.hpp"
#include "ui/dialogs/modal.hpp"

namespace tarnwick::ui::attach_menu {

// The choice is noted while the buttons are drawn and acted on after all three, so the dialog is
// complete in the frame of the click too. Without a choice the modal stays open.
void body(float width, app::App& app, app::Context& ctx) {
    const theme::Palette& p = theme::active();
    dialogs::title("Attach");
    kit::space(14);
    enum class Pick { None, Photo, Video, File };
    Pick pick = Pick::None;
    if (kit::secondary(icons::Icon::Image, "Photo", true, 46, width, p.text).clicked) pick = Pick::Photo;
    kit::space(8);
    if (kit::secondary(icons::Icon::Video, "Video", true, 46, width, p.text).clicked) pick = Pick::Video;
    kit::space(8);
    if (kit::secondary(icons::Icon::File, "File", true, 46, width, p.text).clicked) pick = Pick::File;
    if (pick == Pick::None) return;
    if (pick == Pick::File) app.pick_files(ctx);
    else app.pick_gallery(ctx, pick == Pick::Video);
    kit::close_modal();
}

}  // namespace tarnwick::ui::attach_menu
