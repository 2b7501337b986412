#pragma once
// Where a server learns about the rooms of other servers. Without a directory a server lists only
// its own rooms; with Redis every server publishes its rooms and counts once a second and reads
// everybody else's, so each lobby lists the rooms of all of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/net/Protocol.h"

namespace demolab::net {

struct DirectoryTotals {
    int online = 0;   // players connected to the other servers
    int inRooms = 0;  // of them, in a room
};

class Directory {
  public:
    virtual ~Directory() = default;
    // This server's rooms (each with its server address) and counts; called about once a second.
    virtual void Publish(const std::vector<RoomInfo>& rooms, int online, int inRooms) = 0;
    // The other servers' rooms as last read, and their counts.
    virtual const std::vector<RoomInfo>& OtherRooms() const = 0;
    virtual DirectoryTotals OtherTotals() const = 0;
    // Reserves a room name across all servers; false when another server holds it.
    virtual bool ClaimName(const std::string& room) = 0;
    virtual void ReleaseName(const std::string& room) = 0;
};

// "redis://HOST:PORT" for the server at `self` ("host:port" as clients reach it).
Result<std::unique_ptr<Directory>> ConnectRedisDirectory(const std::string& url, const std::string& self,
                                                         std::function<void(const std::string&)> log);

}  // namespace demolab::net
