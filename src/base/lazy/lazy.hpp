#pragma once

// The big libraries the first screen does not need, opened the first time
// something uses them (cmake/lazy.cmake makes their functions' stubs).
// A subsystem asks open() at its entry point and, when the answer is an
// error, gives the result it gives when the service is missing; a stub
// reached while its library cannot be opened is a defect and aborts.

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::lazy {

enum class Library {
    vips,       // pictures: icons, photos, avatars
    gstreamer,  // calls: the core, app, RTP, SDP and WebRTC libraries
    portaudio,  // sound devices
    gtk,        // file chooser, clipboard, screen geometry (GTK, GDK, gdk-pixbuf)
    notify,     // desktop notifications
    fribidi,    // right-to-left text: reordering, Arabic joining
    harfbuzz,   // emoji sequences in the colour emoji font
    fontconfig, // finding an installed font for a character the known faces lack
    curl,       // the REST client (libcurl)
};

// Opens the library and binds every stub, once; later calls are cheap.
// nullopt when it is there, else why not (names the file).
std::optional<std::string> open(Library library);

// Whether open() has succeeded, without trying.
bool is_open(Library library);

// Every library, for tests and reports.
std::vector<Library> all();
std::string_view name(Library library);

namespace test {
// The files the next open() loads the library from (the real ones when
// empty); forgets an earlier answer, so an open library reads as missing
// once pointed at a name that does not exist. Tests only.
void open_from(Library library, std::vector<std::string> files);
}  // namespace test

}  // namespace tarnwick::lazy
