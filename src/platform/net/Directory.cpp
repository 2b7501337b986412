/*
 * Shares room lists, player counts and room names between servers through Redis. Publish writes
 * this server's data under keys that expire, then reads the data of the other servers into a local
 * copy that OtherRooms and OtherTotals return without touching the network. All traffic goes
 * through one connection: Connect opens it on demand, and Command drops it on failure so that a
 * later call can reconnect. While Redis is away the server carries on with the last data it read.
 */
#include "platform/net/Directory.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <functional>

namespace demolab::net {

namespace {

// Keys: the set of servers, each server's room list (a RoomList message) and counts, which expire
// when a server stops publishing, and one key per room name so that names stay unique.
constexpr const char* kServersKey = "demolab:servers";
constexpr int kListTtlSeconds = 5;        // a server silent this long is gone
constexpr int kNameTtlSeconds = 10;       // a room name outlives a crashed server by this much
constexpr int kRetrySeconds = 2;          // between reconnection attempts while Redis is away
constexpr timeval kConnectTimeout{1, 0};  // Redis on another machine may be slow, never hung
// Seconds and microseconds, so half a second; calls block their thread for the reply.
constexpr timeval kCommandTimeout{0, 500000};

struct ReplyDeleter {
    void operator()(redisReply* r) const {
        if (r) freeReplyObject(r);
    }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A null ctx_ means disconnected. Command alone clears it during operation and Connect alone sets
// it, so methods that talk to Redis call Connect first.
class RedisDirectory final : public Directory {
  public:
    RedisDirectory(std::string host, int port, std::string self, std::function<void(const std::string&)> log)
        : host_(std::move(host)), port_(port), self_(std::move(self)), log_(std::move(log)) {}
    // Withdraws this server's entries at once instead of leaving them to expire. If a command
    // fails, Command has already freed and cleared ctx_; the remaining ones then do nothing, and
    // redisFree accepts null.
    ~RedisDirectory() override {
        if (ctx_) {
            Command("SREM %s %s", kServersKey, self_.c_str());
            Command("DEL demolab:rooms:%s demolab:counts:%s", self_.c_str(), self_.c_str());
            for (const std::string& name : claimed_) Command("DEL demolab:room:%s", name.c_str());
            redisFree(ctx_);
        }
    }

    bool Connect() {
        if (ctx_) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextAttempt_) return false;
        // Set before trying, so a failed attempt also starts the wait and callers are not held up
        // by the connection timeout each time.
        nextAttempt_ = now + std::chrono::seconds(kRetrySeconds);
        redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout);
        // hiredis returns null when it has no memory, and otherwise a context carrying the error,
        // which still has to be freed.
        if (!c || c->err) {
            // One line per outage. Command sets the flag too, so failed retries after a lost
            // connection stay quiet and the return is still logged.
            if (!reportedDown_)
                Say("directory: cannot reach redis at " + host_ + ":" + std::to_string(port_) + ": " +
                    (c ? c->errstr : "out of memory"));
            reportedDown_ = true;
            if (c) redisFree(c);
            return false;
        }
        redisSetTimeout(c, kCommandTimeout);
        ctx_ = c;
        if (reportedDown_) Say("directory: redis is back");
        reportedDown_ = false;
        return true;
    }

    void Publish(const std::vector<RoomInfo>& rooms, int online, int inRooms) override {
        if (!Connect()) return;
        const std::vector<uint8_t> blob = Encode(msg::RoomList{rooms});
        const std::string counts = std::to_string(online) + " " + std::to_string(inRooms);
        // Repeated on each call because another server removes this one from the set when it finds
        // its list expired.
        Command("SADD %s %s", kServersKey, self_.c_str());
        // %b takes a pointer and a length, so zero bytes in the encoded list survive.
        Command("SET demolab:rooms:%s %b EX %d", self_.c_str(), blob.data(), blob.size(), kListTtlSeconds);
        Command("SET demolab:counts:%s %s EX %d", self_.c_str(), counts.c_str(), kListTtlSeconds);
        // Keeps the names of open rooms reserved; EXPIRE does nothing for a name whose key is
        // already gone.
        for (const RoomInfo& room : rooms)
            Command("EXPIRE demolab:room:%s %d", room.name.c_str(), kNameTtlSeconds);
        ReadOthers();
    }

    const std::vector<RoomInfo>& OtherRooms() const override { return others_; }
    DirectoryTotals OtherTotals() const override { return totals_; }

    bool ClaimName(const std::string& room) override {
        // Redis away: the server still serves its own players; names are then only unique locally.
        if (!Connect()) return true;
        // NX and EX in one command make test, claim and expiry a single step, so two servers
        // cannot both get the name. A nil reply means that the key already existed.
        Reply r = Command("SET demolab:room:%s %s NX EX %d", room.c_str(), self_.c_str(), kNameTtlSeconds);
        if (!r) return true;
        if (r->type == REDIS_REPLY_NIL) return false;
        claimed_.push_back(room);
        return true;
    }

    void ReleaseName(const std::string& room) override {
        // Forgotten first, so that the destructor will not delete the name later, even if Redis is
        // unreachable now and the key is left to expire.
        std::erase(claimed_, room);
        if (!Connect()) return;
        // Only our own claim: the name may have expired and been taken by another server since.
        Reply r = Command("GET demolab:room:%s", room.c_str());
        if (r && r->type == REDIS_REPLY_STRING && std::string(r->str, r->len) == self_)
            Command("DEL demolab:room:%s", room.c_str());
    }

  private:
    // Arguments reach a C variadic function, so pass C strings and plain numbers that match the
    // format. A null result means the connection was lost; an error that Redis itself reports
    // still comes back as a reply, so callers check its type.
    template <class... A>
    Reply Command(const char* format, A... args) {
        if (!ctx_) return nullptr;
        Reply r(static_cast<redisReply*>(redisCommand(ctx_, format, args...)));
        if (!r || ctx_->err) {
            Say(std::string("directory: redis error: ") + (ctx_->err ? ctx_->errstr : "no reply"));
            // hiredis cannot reuse a context after an error. The error text lives in it, hence
            // logging before freeing.
            redisFree(ctx_);
            ctx_ = nullptr;
            reportedDown_ = true;
            return nullptr;
        }
        return r;
    }

    void ReadOthers() {
        Reply members = Command("SMEMBERS %s", kServersKey);
        if (!members || members->type != REDIS_REPLY_ARRAY) return;
        // Collected in locals and stored only at the end, so losing the connection while fetching
        // a room list keeps the previous lists.
        std::vector<RoomInfo> rooms;
        DirectoryTotals totals;
        for (size_t i = 0; i < members->elements; ++i) {
            const redisReply* m = members->element[i];
            if (m->type != REDIS_REPLY_STRING) continue;
            const std::string server(m->str, m->len);
            if (server == self_) continue;
            Reply list = Command("GET demolab:rooms:%s", server.c_str());
            if (!list) return;
            if (list->type != REDIS_REPLY_STRING) {
                Command("SREM %s %s", kServersKey, server.c_str());  // stopped publishing: gone
                continue;
            }
            // Another server's data is outside input too: decoded with every check.
            Decoded d = Decode(reinterpret_cast<const uint8_t*>(list->str), list->len, Sender::Server);
            const auto* roomList = d.message ? std::get_if<msg::RoomList>(&*d.message) : nullptr;
            if (!roomList) {
                Say("directory: unreadable room list of " + server + ": " + d.error);
                continue;
            }
            // A server may list only its own rooms; entries naming another address are ignored.
            for (const RoomInfo& room : roomList->rooms)
                if (room.server == server) rooms.push_back(room);
            Reply counts = Command("GET demolab:counts:%s", server.c_str());
            // Counts are optional: without them the server's rooms are still listed and the totals
            // just lack its players.
            if (counts && counts->type == REDIS_REPLY_STRING) {
                int online = 0, inRooms = 0;
                // The copy gives sscanf the terminator it needs, and both numbers must parse
                // before either is added.
                if (std::sscanf(std::string(counts->str, counts->len).c_str(), "%d %d", &online, &inRooms) ==
                    2) {
                    totals.online += online;
                    totals.inRooms += inRooms;
                }
            }
        }
        others_ = std::move(rooms);
        totals_ = totals;
    }

    void Say(const std::string& line) {
        if (log_) log_(line);
    }

    std::string host_;
    int port_;
    std::string self_;
    std::function<void(const std::string&)> log_;
    redisContext* ctx_ = nullptr;
    std::chrono::steady_clock::time_point nextAttempt_{};
    bool reportedDown_ = false;
    std::vector<RoomInfo> others_;
    DirectoryTotals totals_;
    // Names confirmed by Redis, for the destructor to delete.
    std::vector<std::string> claimed_;
};

}  // namespace

// Unlike later outages, an unreachable Redis is an error here, so a wrong address shows at
// startup.
Result<std::unique_ptr<Directory>> ConnectRedisDirectory(const std::string& url, const std::string& self,
                                                         std::function<void(const std::string&)> log) {
    constexpr std::string_view kScheme = "redis://";
    if (url.rfind(kScheme, 0) != 0) return Fail("directory must be redis://HOST:PORT, not \"" + url + "\"");
    const std::string rest = url.substr(kScheme.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return Fail("directory must be redis://HOST:PORT");
    const std::string host = rest.substr(0, colon);
    int port = 0;
    try {
        size_t used = 0;
        port = std::stoi(rest.substr(colon + 1), &used);
        // Rejects text after the digits: "6379x" has 5 characters but only 4 are used. Port 0
        // stands for any parse failure, so the one range check below covers them all.
        if (used != rest.size() - colon - 1) port = 0;
    } catch (const std::exception&) {
        port = 0;
    }
    if (port <= 0 || port > 65535) return Fail("directory port must be 1 to 65535 in \"" + url + "\"");
    auto dir = std::make_unique<RedisDirectory>(host, port, self, std::move(log));
    if (!dir->Connect()) return Fail("cannot reach redis at " + host + ":" + std::to_string(port));
    return std::unique_ptr<Directory>(std::move(dir));
}

}  // namespace demolab::net
