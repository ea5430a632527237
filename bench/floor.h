// Baselines that any implementation must pay: the container floor of an object graph's reader or
// writer (one allocation and one hash-map insert per object, a hash-map find per reference, and
// two copies of its bytes), and a plain read of a file's bytes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace korva_bench {

struct FloorNode {
    std::uint32_t id = 0;
    void* links[5] = {};
};

// Allocates `objects` nodes and enters each in a hash map by its id, allocates `blocks` more
// (data held by the objects), finds `references` nodes by id, copies `bytes` twice and gives
// everything back.
inline void ContainerFloor(std::size_t objects, std::size_t blocks, std::size_t references,
                           std::span<const std::uint8_t> bytes) {
    std::unordered_map<std::uint32_t, FloorNode*> index;
    std::vector<FloorNode*> made;
    for (std::size_t i = 0; i < objects; ++i) {
        auto* node = new FloorNode;
        node->id = std::uint32_t(i);
        index.emplace(node->id, node);
        made.push_back(node);
    }
    std::vector<char*> held;
    for (std::size_t i = 0; i < blocks; ++i) {
        held.push_back(new char[16]);
    }
    std::uintptr_t found = 0;
    for (std::size_t i = 0; i < references && objects > 0; ++i) {
        const auto hit = index.find(std::uint32_t(i * 7919 % objects));
        found += reinterpret_cast<std::uintptr_t>(hit->second);
    }
    benchmark::DoNotOptimize(found);
    std::vector<std::uint8_t> first(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> second(first);
    benchmark::DoNotOptimize(second.data());
    for (FloorNode* node : made) {
        delete node;
    }
    for (char* block : held) {
        delete[] block;
    }
}

// The file's bytes by one read of its size.
inline std::vector<std::uint8_t> PlainRead(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::abort();
    }
    bytes.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::abort();
        }
        done += std::size_t(n);
    }
    ::close(fd);
    return bytes;
}

// Writes the bytes to a new file beside `path`, makes them durable and renames it into place.
inline void PlainReplace(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temporary = path + ".plain-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::abort();
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::abort();
    }
}

}  // namespace korva_bench
