#include "destruction/DestructableSupport.h"

#include <numeric>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "destruction/Connector.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {

struct Node {
    Destructable* block = nullptr;
    int below = -1;  // the anchored block it stands on
    bool ground = false;
    float weight = 0.f;  // N
};

struct Tie {
    int a, b;
    float strength;  // the joint's break force, N
};

int Find(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

void Unite(std::vector<int>& parent, int a, int b) {
    a = Find(parent, a);
    b = Find(parent, b);
    if (a != b) parent[static_cast<size_t>(a)] = b;
}

}  // namespace

void DestructableSupport::Request() {
    DebriManager* dm = DebriManager::instance;
    if (!dm || !dm->gameObject() || !dm->gameObject()->activeInHierarchy()) return;
    DestructableSupport* s = dm->GetComponent<DestructableSupport>();
    if (!s) s = dm->gameObject()->AddComponent<DestructableSupport>();
    if (s->check_.IsRunning()) return;
    s->check_ = s->StartRoutine(s->CheckAtEndOfFrame());
}

Routine DestructableSupport::CheckAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    // Releasing blocks breaks none, so one pass settles the frame's breaks.
    if (DebriManager* dm = DebriManager::instance) ReleaseUnsupported(dm->destructableList);
}

int DestructableSupport::ReleaseUnsupported(const std::vector<Ref<Destructable>>& blocks) {
    std::vector<Node> nodes;
    std::unordered_map<const GameObject*, int> index;
    nodes.reserve(blocks.size());
    index.reserve(blocks.size());
    for (const auto& ref : blocks) {
        Destructable* d = ref.get();
        if (!d || !d->anchored() || d->gameObject()->destroyPending()) continue;
        index.emplace(d->gameObject(), static_cast<int>(nodes.size()));
        nodes.push_back(Node{d});
    }
    if (nodes.empty()) return 0;
    auto indexOf = [&](const GameObject* go) {
        auto it = go ? index.find(go) : index.end();
        return it == index.end() ? -1 : it->second;
    };

    const float g = glm::length(Physics::gravity());
    std::vector<Tie> ties;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (const Rigidbody* rb = n.block->GetComponent<Rigidbody>()) n.weight = rb->mass() * g;
        const Connector* c = n.block->connector.get();
        if (!c) continue;
        n.ground = c->onGround;
        n.below = indexOf(c->below.get());
        // Each joint between two blocks is an outgoing one of the block that made it.
        for (const auto& ref : c->outgoing) {
            const Joint* j = ref.get();
            if (!j || !j->enabled() || !j->connectedBody()) continue;  // broken, or being removed
            const int other = indexOf(j->connectedBody()->gameObject());
            if (other >= 0 && other != static_cast<int>(i))
                ties.push_back({static_cast<int>(i), other, j->breakForce()});
        }
    }

    // Held from below: the ground, then whatever stands on a held block.
    const size_t count = nodes.size();
    std::vector<std::vector<int>> standingOn(count);
    for (size_t i = 0; i < count; ++i)
        if (nodes[i].below >= 0)
            standingOn[static_cast<size_t>(nodes[i].below)].push_back(static_cast<int>(i));
    std::vector<char> held(count, 0);
    std::vector<int> open;
    for (size_t i = 0; i < count; ++i)
        if (nodes[i].ground) {
            held[i] = 1;
            open.push_back(static_cast<int>(i));
        }
    while (!open.empty()) {
        const int i = open.back();
        open.pop_back();
        for (int k : standingOn[static_cast<size_t>(i)])
            if (!held[static_cast<size_t>(k)]) {
                held[static_cast<size_t>(k)] = 1;
                open.push_back(k);
            }
    }

    // The rest hangs, in groups: blocks tied by joints or resting on one another load the same ties.
    std::vector<int> parent(count);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t i = 0; i < count; ++i)
        if (!held[i] && nodes[i].below >= 0 && !held[static_cast<size_t>(nodes[i].below)])
            Unite(parent, static_cast<int>(i), nodes[i].below);
    for (const Tie& t : ties)
        if (!held[static_cast<size_t>(t.a)] && !held[static_cast<size_t>(t.b)]) Unite(parent, t.a, t.b);
    std::vector<float> weight(count, 0.f), strength(count, 0.f);
    for (size_t i = 0; i < count; ++i)
        if (!held[i]) weight[static_cast<size_t>(Find(parent, static_cast<int>(i)))] += nodes[i].weight;
    for (const Tie& t : ties) {
        const bool ha = held[static_cast<size_t>(t.a)], hb = held[static_cast<size_t>(t.b)];
        if (ha == hb) continue;
        strength[static_cast<size_t>(Find(parent, ha ? t.b : t.a))] += t.strength;
    }

    int released = 0;
    for (size_t i = 0; i < count; ++i) {
        if (held[i]) continue;
        const auto root = static_cast<size_t>(Find(parent, static_cast<int>(i)));
        if (weight[root] > strength[root]) {
            nodes[i].block->Release();
            ++released;
        }
    }
    return released;
}

}  // namespace demolab
