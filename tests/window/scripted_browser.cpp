// A scripted browser for the browser sign-in tests, started by the client as
// its link opener: it loads the sign-in page, fills and sends one of its
// forms as a person would, follows the redirect to the app's loopback
// address (with its state changed, if told to) and writes what it saw, one
// step a line, ending with "done".
//
//   tarnwick_scripted_browser --log FILE (--pick TEXT | --login L --password P) [--forge-state] URL
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Page {
    long status = 0;
    std::string body;
    std::string location;  // where a redirect points; not followed
    std::string error;
};

std::size_t keep(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// GET, or POST with `form` as an URL-encoded body.
Page fetch(const std::string& url, const std::optional<std::string>& form = std::nullopt) {
    Page page;
    CURL* curl = curl_easy_init();
    if (!curl) return Page{0, "", "", "no curl handle"};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (form) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form->c_str());
    if (CURLcode rc = curl_easy_perform(curl); rc != CURLE_OK) {
        page.error = curl_easy_strerror(rc);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &page.status);
        char* to = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &to) == CURLE_OK && to) page.location = to;
    }
    curl_easy_cleanup(curl);
    return page;
}

std::string unescaped(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string(from).size(), to);
    return s;
}

// The value of attribute `name` inside one tag's text, if present.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const auto at = tag.find(key);
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + key.size();
    const auto end = tag.find('"', from);
    if (end == std::string::npos) return std::nullopt;
    return unescaped(tag.substr(from, end - from));
}

struct Form {
    std::string action;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string text;  // what it shows, tags left out
};

std::vector<Form> forms_of(const std::string& html) {
    std::vector<Form> out;
    for (std::size_t at = html.find("<form"); at != std::string::npos; at = html.find("<form", at + 1)) {
        const auto end = html.find("</form>", at);
        if (end == std::string::npos) break;
        const std::string block = html.substr(at, end - at);
        Form f;
        f.action = attribute(block.substr(0, block.find('>')), "action").value_or("");
        bool in_tag = false;
        std::string tag;
        for (char c : block) {
            if (c == '<') {
                in_tag = true;
                tag.clear();
            } else if (c == '>') {
                in_tag = false;
                if (tag.rfind("input", 0) == 0)
                    if (auto name = attribute(tag, "name")) f.fields.emplace_back(*name, attribute(tag, "value").value_or(""));
            } else if (in_tag) {
                tag.push_back(c);
            } else {
                f.text.push_back(c);
            }
        }
        f.text = unescaped(f.text);
        out.push_back(std::move(f));
    }
    return out;
}

std::string encoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        char* ek = curl_easy_escape(nullptr, k.c_str(), static_cast<int>(k.size()));
        char* ev = curl_easy_escape(nullptr, v.c_str(), static_cast<int>(v.size()));
        if (!out.empty()) out += '&';
        out += std::string(ek ? ek : "") + "=" + (ev ? ev : "");
        curl_free(ek);
        curl_free(ev);
    }
    return out;
}

std::string origin_of(const std::string& url) {
    const auto scheme = url.find("://");
    const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

// The same address with another value under "state=".
std::string forged(const std::string& url) {
    const auto at = url.find("state=");
    if (at == std::string::npos) return url;
    const auto from = at + 6;
    const auto end = url.find('&', from);
    std::string value = url.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const std::string other = value == "ffffffffffffffffffffffffffffffff" ? "00000000000000000000000000000000"
                                                                           : "ffffffffffffffffffffffffffffffff";
    return url.substr(0, from) + other + (end == std::string::npos ? "" : url.substr(end));
}

std::string heading(const std::string& html) {
    for (const char* h : {"Signed in", "Nothing to do here"})
        if (html.find(h) != std::string::npos) return h;
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    std::string url;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--forge-state") opt["forge"] = "1";
        else if (a.rfind("--", 0) == 0 && i + 1 < argc) opt[a.substr(2)] = argv[++i];
        else url = a;
    }
    std::ofstream log(opt["log"], std::ios::app);
    auto say = [&](const std::string& line) { log << line << std::endl; };
    curl_global_init(CURL_GLOBAL_DEFAULT);
    say("open " + url);
    const Page page = fetch(url);
    say("page " + std::to_string(page.status) + (page.error.empty() ? "" : " " + page.error));
    const std::vector<Form> forms = forms_of(page.body);
    const Form* chosen = nullptr;
    // A pick is a button by what it shows; a login goes into the form that asks for one.
    for (const Form& f : forms) {
        bool has_login = false;
        for (const auto& field : f.fields) has_login |= field.first == "login";
        if (opt.count("pick") ? f.text.find(opt["pick"]) != std::string::npos : has_login) {
            chosen = &f;
            break;
        }
    }
    if (page.status != 200 || !chosen) {
        say("no form");
        say("done");
        return 0;
    }
    auto fields = chosen->fields;
    // What the page filled in stays unless the script types over it.
    for (auto& [name, value] : fields) {
        if (name == "login" && opt.count("login")) value = opt["login"];
        if (name == "password" && opt.count("password")) value = opt["password"];
    }
    const std::string action = chosen->action.rfind("/", 0) == 0 ? origin_of(url) + chosen->action : chosen->action;
    const Page answer = fetch(action, encoded(fields));
    say("answer " + std::to_string(answer.status));
    if (answer.location.empty()) {
        say("done");
        return 0;
    }
    const std::string back = opt.count("forge") ? forged(answer.location) : answer.location;
    say("back " + back);
    const Page loopback = fetch(back);
    say("loopback " + std::to_string(loopback.status) + " " + heading(loopback.body) +
        (loopback.error.empty() ? "" : " " + loopback.error));
    say("done");
    curl_global_cleanup();
    return 0;
}
