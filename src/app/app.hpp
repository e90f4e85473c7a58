// The one application state: every field the screens read and change, the
// receivers through which background threads reach it, and the per-frame
// operations. Touched on the main thread only; reaches the window through
// app::Context, never directly.
//
// Index: sign-in and session; the open conversation; lists and searches;
// receivers; composer and overlays; pictures and previews; forms; plain
// values; operations.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/context.hpp"
#include "app/decoder.hpp"
#include "app/msg.hpp"
#include "app/types.hpp"
#include "call_signal/ice_server.hpp"
#include "config/config.hpp"
#include "config/token_store.hpp"
#include "base/channel.hpp"
#include "base/result.hpp"
#include "net/net.hpp"
#include "net/picked.hpp"
#include "notify/notify.hpp"
#include "oauth/listener.hpp"
#include "protocol/chat_parts.hpp"
#include "protocol/conversation_records.hpp"
#include "protocol/emoji_records.hpp"
#include "protocol/room_records.hpp"
#include "protocol/server_message.hpp"
#include "protocol/user_records.hpp"
#include "single/instance.hpp"
#include "tasks/state.hpp"
#include "tray/tray.hpp"

namespace tarnwick::app {

// A notice on the notice line: text, toolkit time it ends, error style.
struct Toast {
    std::string text;
    double until = 0;
    bool error = false;
};

// The window background painted once into a picture, reused while the
// window's size (in points) and the palette stay the same.
struct Backdrop {
    Texture texture;
    int width = 0, height = 0;
    std::uint8_t palette = 0;
};

struct PendingNotice {
    std::string text;
    bool error = false;
};

struct ScrollTo {
    std::string message_id;
    View view;
    std::uint32_t tries = 0;
};

struct RowSpan {
    std::string message_id;
    float top = 0, bottom = 0;
};

// The password-reset card: e-mail and the outcome (absent while unsent;
// nothing inside: success, else the failure text).
struct ResetForm {
    std::string email;
    std::optional<std::optional<std::string>> outcome;
};

// Who a user is, as the client's lists know it.
struct Person {
    std::string name;
    std::string role;
    std::optional<std::string> photo;
    std::optional<std::string> username;
    bool operator==(const Person&) const = default;
};

struct App {
    // Sign-in and session.
    config::Config config = config::Config::default_config();
    net::Net net;
    std::string login_name;
    std::string login_password;
    std::optional<std::string> auth_error;
    std::optional<std::string> token;
    std::optional<protocol::UserInfo> me;
    std::string my_id;
    std::optional<std::string> conn_error;
    std::optional<Toast> toast;
    std::optional<Backdrop> backdrop;

    // The open conversation.
    View view;
    std::vector<protocol::RoomInfo> rooms;
    std::string room_query;
    std::vector<Msg> room_msgs;
    std::vector<protocol::UserData> room_users;
    std::vector<protocol::MemberInfo> members;
    std::unordered_set<std::string> muted;
    std::optional<View> open_after_join;
    std::vector<RowSpan> row_spans;
    std::vector<Rect> popup_rects;
    std::unordered_set<std::string> pinned_ids;
    std::vector<Msg> pinned;
    std::optional<ScrollTo> scroll_to;
    std::optional<std::pair<std::string, double>> highlight;
    std::vector<protocol::RoomFile> room_files;
    std::string history_query;
    std::vector<Msg> history_hits;
    std::string history_sent;
    std::string history_done;
    std::string room_password;
    std::string new_room_name;
    std::string new_room_password;
    // The open dialogs wait for the service's answer; its refusal stands
    // under the field, the text as typed.
    std::optional<std::string> new_room_error;
    std::optional<std::string> room_password_error;
    std::string invite_query;
    std::vector<protocol::UserSearchHit> invite_hits;
    std::string invite_sent;

    // Private conversations and contacts.
    std::vector<Contact> contacts;
    std::unordered_map<std::string, std::vector<Msg>> pm_msgs;
    std::unordered_set<std::string> pm_open;
    std::vector<protocol::ContactRow> contact_rows;
    std::string find_query;
    std::vector<protocol::UserSearchHit> find_hits;
    std::string find_sent;
    std::string contact_filter;

    // Answer of the stored-token loader; dropped after one answer.
    std::optional<Receiver<std::optional<std::string>>> token_rx;
    std::optional<CallState> call;
    // STUN and TURN servers from the service, and when they were fetched.
    std::optional<std::pair<std::vector<call::IceServer>, TimePoint>> ice_cache;
    std::optional<std::pair<std::int32_t, std::string>> nickname_edit;
    std::unordered_set<std::string> no_dm;
    std::string pick_name;
    std::optional<std::pair<std::string, bool>> pick_status;
    std::string pick_checked;

    // Composer and overlays.
    std::string composer_text;
    std::optional<protocol::ReplyRef> reply_to;
    std::optional<std::pair<std::string, std::string>> editing;
    bool focus_edit = false;  // the edit field takes the keyboard focus when it next draws
    std::vector<Attachment> attachments;  // at most 10
    std::optional<std::string> reaction_menu;
    std::shared_ptr<const protocol::EmojiData> emoji;
    std::string emoji_query;
    std::optional<std::string> emoji_target;
    std::optional<std::pair<std::int32_t, std::string>> rename_room;
    std::optional<Confirm> confirm;
    std::optional<ProfileCard> card;
    std::unordered_map<std::string, std::optional<protocol::LinkPreview>> link_previews;
    std::pair<std::string, std::vector<protocol::RoomInfo>> room_hits;
    std::string room_sent;
    std::unordered_set<std::string> link_pending;
    std::optional<std::pair<std::size_t, std::vector<MentionHit>>> mention_popup;
    std::optional<std::pair<View, std::string>> unread_line;
    std::pair<View, std::uint32_t> below{View::home(), 0};
    std::optional<protocol::FileRef> viewer;
    std::optional<PendingNotice> pending_notice;
    // Partner, text and reply to copy locally once the current upload succeeds.
    std::optional<std::tuple<std::string, std::string, std::optional<protocol::ReplyRef>>> upload_caption;
    std::unordered_map<std::int32_t, Texture> images;  // message pictures (previews) by file id
    std::unordered_set<std::int32_t> images_pending;
    std::unordered_map<std::int32_t, Texture> originals;  // full-size pictures by file id
    std::unordered_set<std::int32_t> originals_pending;
    std::unordered_map<std::string, Texture> avatars;  // by photo URL
    std::unordered_set<std::string> avatars_pending;
    Decoder decoder;  // started by create(); without it pictures are dropped
    // The composer's text and reply while their files go up, given back to
    // that conversation when the upload fails before the message is sent.
    struct UploadText {
        View view;
        std::string text;
        std::optional<protocol::ReplyRef> reply_to;
        std::vector<Attachment> files = {};  // back into the tray when they are refused
    };
    std::optional<UploadText> upload_text;
    // A line sent on the live connection that the service has not yet
    // echoed (a room's) or confirmed (a private one's, by its id).
    struct SentLine {
        View view;
        std::string text;
        std::optional<protocol::ReplyRef> reply_to;
        std::string pm_id;  // the local copy's id; empty for a room line
    };
    std::vector<SentLine> unconfirmed;  // oldest first
    // Lines given back when the connection ended, for a conversation that
    // was not open then: its composer takes them when it opens.
    std::vector<SentLine> unsent;
    void sent_line(SentLine line);
    // The echo of a room line, or the confirmation of a private one.
    void line_echoed(const std::string& room_text);
    void line_confirmed(const std::string& pm_id);
    void line_refused();
    // The connection ended: every line still waiting goes back to its
    // composer, with a word, never lost in silence.
    void give_back_unconfirmed(Context& ctx);
    // After opening a conversation: the lines given back to it.
    void take_unsent();
    // Unread summaries asked of the service, and the marks made while one is
    // on its way: a summary answers for what the service knew when asked.
    struct UnreadAsks {
        std::uint64_t asked = 0;    // number of the latest ask
        std::uint64_t applied = 0;  // the latest ask whose summary was applied
        // The value of `asked` when the mark was made: a summary of a later
        // ask decides it; one of that ask or an older one leaves it.
        std::unordered_map<std::string, std::uint64_t> peers;
        std::unordered_map<std::int32_t, std::uint64_t> rooms;
    };
    UnreadAsks unread_asks;
    std::optional<oauth::Wait> oauth_wait;
    // Why the opener failed to show the sign-in page, from its thread.
    Receiver<std::string> oauth_open_failed;
    // How long the browser sign-in waits for the browser's answer.
    std::chrono::milliseconds oauth_wait_limit{180'000};
    std::string title_shown;
    std::optional<tray::Tray> tray;
    // The tray until the desktop's host has answered; meanwhile the client
    // runs as without one.
    std::optional<tray::Coming> tray_coming;
    Receiver<single::ShowRequest> instance_rx;
    Receiver<notify::Activation> activate_rx;
    Sender<notify::Activation> activate_tx;

    // Forms.
    ProfileForm profile_form;
    std::optional<ResetForm> reset_form;
    net::SignupForm signup;
    std::optional<std::string> signup_error;
    std::optional<std::pair<std::string, bool>> signup_status;
    std::string signup_checked;
    std::vector<nlohmann::json> admin_rooms;
    std::vector<nlohmann::json> admin_users;
    std::uint64_t admin_users_serial = 0;  // counts arrivals of the users list: what was read of it is stale
    std::vector<nlohmann::json> admin_active;
    std::string admin_query;
    std::optional<AdminConfirm> admin_confirm;
    std::optional<std::string> actions_for;
    std::unordered_map<std::string, bool> pm_more;
    std::unordered_set<std::string> pm_loading;
    std::vector<Typer> room_typers;
    std::unordered_map<std::string, Typer> pm_typers;
    std::optional<std::pair<std::string, TimePoint>> typing_sent;
    tasks::Tasks tasks;
    std::string theme = "system";

    // Plain values.
    std::optional<std::size_t> emoji_group_jump;
    double room_typed_at = 0;
    std::optional<std::int32_t> joined_room;
    std::optional<std::int32_t> password_room;
    std::string password_room_name;  // as the user clicked it (a searched room is in no list)
    std::optional<std::int32_t> clear_room;
    std::optional<std::int32_t> clearing_room;
    std::optional<std::int32_t> joining_room;
    std::optional<std::int32_t> settled_room;
    std::optional<TimePoint> connected_at;
    double older_asked_at = 0;
    Rect emoji_anchor;
    std::uint64_t uploads = 0;
    std::uint64_t seq = 0;
    std::uint64_t preview_serial = 0;
    std::pair<float, float> list_metrics{0, 0};
    std::optional<Rect> drop_rect;
    std::optional<std::pair<float, float>> older_anchor;
    std::uint32_t reconnects = 0;
    std::uint32_t unread_on_open = 0;
    float list_height = 0;
    bool auth_busy = false;
    bool stick_bottom = false;
    bool at_bottom = true;
    bool focus_composer = false;
    bool composer_focused = false;
    bool details_open = false;
    bool show_pins = false;
    bool show_files = false;
    bool show_history = false;
    bool new_room_open = false;
    bool new_room_busy = false;
    bool room_password_busy = false;
    bool invite_open = false;
    bool find_mode = false;
    bool requests_open = false;
    bool pick_busy = false;
    bool emoji_open = false;
    bool emoji_was_open = false;
    bool focus_composer_ext = false;
    bool unread_line_set = false;
    bool autoscroll = true;
    bool attach_open = false;
    bool permission_asked = false;
    bool hidden = false;
    bool quitting = false;
    bool settings_open = false;
    bool signup_mode = false;
    bool admin_open = false;
    bool jump_bottom = false;
    bool restoring = false;
    bool was_focused = false;
    bool narrow = false;
    bool room_more = false;
    bool room_loading = false;
    bool tasks_open = false;
    bool pick_terms = false;
    HomeTab home_tab = HomeTab::Chats;
    AdminTab admin_tab = AdminTab::Rooms;
    std::optional<bool> active_sent;
    ConnState conn = ConnState::Offline;
    std::uint8_t settle_frames = 0;

    // What start-up takes from the desktop; tests put their own in.
    struct Startup {
        std::function<tray::Coming()> make_tray = &App::desktop_tray;
    };
    static tray::Coming desktop_tray();

    // The start-up order: theme, listener, notification channel, settings,
    // network, start-at-sign-in, theme check, token loader, tray.
    static std::unique_ptr<App> create(Context& ctx, single::Instance instance, Startup startup);
    static std::unique_ptr<App> create(Context& ctx, single::Instance instance) {
        return create(ctx, std::move(instance), Startup{});
    }

    // Once per frame, before anything is drawn: every background result
    // enters the state here. The shell then has the screens draw it.
    void logic(Context& ctx);
    void handle_back(Context& ctx);
    void update_title(Context& ctx);
    void expire_typers(TimePoint now);
    bool looking(const Context& ctx) const;
    bool handle_window(const Context& ctx) const;
    // Takes the tray once the host has answered (with it or without).
    void take_tray();
    // The notice line for 4 seconds; a newer notice replaces it at once.
    void notice(const Context& ctx, std::string text, bool error = false);

    // Every pending network event, oldest first.
    void handle_net(Context& ctx);
    void handle_event(Context& ctx, net::NetEvent event);
    void handle_server(Context& ctx, const protocol::ServerMessage& message);

    // Stores and clears the session token in order, off the main thread.
    config::token_store::Writer& token_writer();

    // Sign-in and account actions; outcomes come back as network events.
    void sign_in();
    void sign_up();
    void sign_out();
    void request_reset();
    void pick_username();
    void maybe_check_username();
    void maybe_check_signup_username();
    void sign_in_with_google(Context& ctx);
    // Stops waiting for the browser (the listener closes).
    void cancel_browser_sign_in();

    // Who a user is, from what the client holds; never asks the service.
    Person person(const std::string& id) const;
    std::string contact_name(const std::string& id) const;
    std::string display_name_of(const std::string& id) const;
    std::optional<std::string> photo_for(const std::string& id) const;
    std::optional<std::string> handle_for(const std::string& id) const;
    void open_profile_card(const std::string& id, Rect anchor, const std::string& name_hint,
                           std::optional<std::string> photo_hint, const std::string& role_hint);
    void open_mentioned(const std::string& name, Rect anchor);

    // The theme picker's choice, and a choice that came from the service.
    void choose_theme(Context& ctx, const std::string& name);
    void adopt_theme(Context& ctx, const std::string& name);

    // Operations of neighbouring topics that the event handler and the
    // actions call (lists kept in order, opening conversations, pictures,
    // history pages, calls).
    static void sort_rooms(std::vector<protocol::RoomInfo>& list);
    static void sort_contacts(std::vector<Contact>& list);
    static std::string preview_of(const std::string& text, const std::vector<protocol::FileRef>& files);
    void open_room(const protocol::RoomInfo& room);
    void join_room(std::int32_t room_id, std::optional<std::string> password);
    // Whether the service shows the room's members, pins and task lists
    // before the user joins: public rooms and the user's own.
    bool room_readable(std::int32_t room_id) const;
    void ask_room_lists(std::int32_t room_id);
    Contact& contact_mut(const std::string& peer);
    void maybe_start_engine(Context& ctx);
    void request_avatar(const std::string& url);
    void request_image(const protocol::FileRef& file);
    void request_original(const protocol::FileRef& file);
    std::optional<protocol::LinkPreview> link_preview(const std::string& url);
    void take_decoded(Context& ctx);
    void picture_arrived(std::int32_t file_id, bool original, std::string bytes);
    void avatar_arrived(std::string url, std::string bytes);
    void forget_pictures();
    void older_room_page(net::NetEvent::OlderRoomHistory page);
    void older_pm_page(net::NetEvent::OlderPmHistory page);
    void older_page_failed();
    // Empties what belongs to the signed-in account (part of sign_out).
    void forget_account();

    // Conversations: opening them, the partner list, the unread line.
    void open_pm(const std::string& peer);
    void place_pm_line(const std::string& peer);
    void reconcile_open_pm();
    // Unread summaries: asking, noting marks made meanwhile, applying one.
    void ask_unread();
    void marked_unread(const std::string& peer);
    void marked_unread(std::int32_t room_id);
    void apply_unread(const net::NetEvent::Unread& summary);
    void jump_to_message(const std::string& message_id);
    void merge_conversations(std::vector<protocol::ConversationSummary> list);
    // Lookups of the server-message reactions: display name and role of a
    // chat user, display name of a room.
    std::pair<std::string, std::string> who(const std::string& user_id) const;
    std::string room_name(std::int32_t room_id) const;
    // Arrival of messages: storing, unread counts, sound and notifications.
    void incoming_pm(const std::string& from, std::string id, std::string text, std::vector<protocol::FileRef> files,
                     std::optional<std::string> ts, std::optional<protocol::ReplyRef> reply_to, Context& ctx);
    void room_message_arrived(Context& ctx, const std::string& sender_id, const std::string& name,
                              const std::string& text);
    void arrived_below(bool mine);
    // The message sound: the ringer's blip from `create` on; tests count it instead.
    std::function<void()> message_sound;
    // Starts the sound system in the background once signed in, so the
    // first ring of the session is not late; empty in tests without sound.
    std::function<void()> warm_sound;
    // Older history of the open conversation, one page in flight at a time.
    void load_older();
    std::pair<bool, bool> older_state() const;

    // The current call, forgotten without telling the service; and the
    // STUN/TURN list asked for unless the cached one is fresh.
    void end_call_locally();
    void request_ice_servers(const Context& ctx);
    // Calls: placing one, one coming in, answering, refusing and ending it.
    // The engine starts once the call is accepted and servers are cached.
    void start_call(const std::string& peer, Context& ctx);
    void call_incoming(const std::string& call_id, const protocol::CallPeer& from, Context& ctx);
    void accept_call(Context& ctx);
    void decline_call();
    void hang_up();
    // Ends a call that rang past the ring time unanswered (each frame).
    void expire_ring(Context& ctx);

    // Searches: the screens call these every frame while their field shows.
    // The room search waits for a pause in typing (toolkit seconds `now`) and
    // gives the rooms to show, or nothing for the local list.
    std::optional<std::vector<protocol::RoomInfo>> room_search(double now);
    void maybe_invite_search();
    void maybe_contact_search();

    // Settings page, profile photo, administrators' confirmations, and the
    // action bar of one message.
    void open_settings();
    void pick_profile_photo();
    void run_admin_confirm();
    // The account is no administrator (any more): the panel closes and
    // nothing it showed stays.
    void leave_admin();
    void toggle_actions(const std::string& message_id);

    // Files to attach: one gate with the limits, and the ways in (dropped,
    // pasted, picked). drop_target gives the conversation's name, or the
    // reason files can't go here as the error.
    void attach(Context& ctx, net::Picked file);
    Result<std::string> drop_target() const;
    void collect_picked(Context& ctx);
    bool paste_files(Context& ctx);
    void pick_files(Context& ctx);
    void pick_gallery(Context& ctx, bool videos);

    // Sending and editing.
    void submit();
    void note_typing();
    void note_typing(TimePoint now);
    void save_edit();
    void toggle_reaction(const std::string& message_id, const std::string& emoji);
    void toggle_mute_user(const std::string& user_id);
    std::vector<MentionHit> mention_candidates(const std::string& query) const;
    void note_recent_emoji(const std::string& emoji);
    void save_file(const protocol::FileRef& file);
    static std::optional<std::filesystem::path> export_target(const std::string& suggested);

private:
    void signed_in(Context& ctx, net::NetEvent::LoggedIn e);
    std::unique_ptr<config::token_store::Writer> token_saver;
};

}  // namespace tarnwick::app
