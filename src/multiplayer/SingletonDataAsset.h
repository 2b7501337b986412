#pragma once
// A data asset type of which exactly one instance is loaded: Instance() finds it among the loaded
// assets of the type on first use, caches it and keeps it loaded. None, or more than one, is an
// error in the log and gives nothing. Assets are held by shared_ptr; one is "loaded" while it exists.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace demolab {

template <class T>
class SingletonDataAsset : public std::enable_shared_from_this<T> {
  public:
    static std::shared_ptr<T> Instance() {
        if (cached_) return cached_;
        const std::vector<SingletonDataAsset*>& all = Loaded();
        if (all.size() != 1) {
            Log::Error(std::string(all.empty() ? "No" : "More than one") + " loaded asset of type " +
                       T::kAssetTypeName + " (" + std::to_string(all.size()) + " found, 1 expected)");
            return nullptr;
        }
        cached_ = static_cast<T*>(all.front())->shared_from_this();  // never unloaded from now on
        return cached_;
    }
    // Forgets the cached instance: a new game scene (tests build several) loads its own.
    static void ResetInstanceInternal() { cached_.reset(); }

  protected:
    SingletonDataAsset() { Loaded().push_back(this); }
    SingletonDataAsset(const SingletonDataAsset&) : SingletonDataAsset() {}
    ~SingletonDataAsset() { std::erase(Loaded(), this); }

  private:
    static std::vector<SingletonDataAsset*>& Loaded() {
        // Never destroyed: the cached instance unregisters itself at exit, after function statics go.
        static auto* loaded = new std::vector<SingletonDataAsset*>();
        return *loaded;
    }
    static inline std::shared_ptr<T> cached_;
};

}  // namespace demolab
