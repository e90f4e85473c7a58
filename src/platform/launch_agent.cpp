/*
 * Builds the XML text of a launch agent that runs one program when it is loaded, with the
 * program's path made fit for XML on the way.
 */
#include "platform/launch_agent.hpp"

#include "base/utf8.hpp"

namespace tarnwick::platform::autostart {

std::string xml_escape(std::string_view text) {
    std::string out;
    // Each input character is looked at once and the output is never rescanned, so the ampersand
    // of an escape just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string launch_agent_plist(std::string_view bundle_id, std::string_view executable) {
    std::string t;
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    t += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    t += "<plist version=\"1.0\">\n";
    t += "<dict>\n";
    t += "\t<key>Label</key>\n";
    t += "\t<string>" + std::string(bundle_id) + "</string>\n";
    t += "\t<key>ProgramArguments</key>\n";
    t += "\t<array>\n";
    // The path is one array element and thus one argument, so spaces in it need no quoting.
    t += "\t\t<string>" + xml_escape(utf8::repaired(executable)) + "</string>\n";
    t += "\t</array>\n";
    t += "\t<key>RunAtLoad</key>\n";
    t += "\t<true/>\n";
    t += "</dict>\n";
    t += "</plist>\n";
    return t;
}

}  // namespace tarnwick::platform::autostart
