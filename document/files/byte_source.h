#pragma once

#include <cstdint>
#include <string_view>

namespace porlak {

// Bytes for a file, written a range at a time, so that bytes made as they are written need
// never all be held at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Writes bytes [from, to) to fd, each at its own offset: 0 on success, else the errno.
    virtual int write(int fd, std::uint64_t from, std::uint64_t to) const = 0;
};

// Bytes held whole.
class HeldBytes : public ByteSource {
public:
    explicit HeldBytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    int write(int fd, std::uint64_t from, std::uint64_t to) const override;

private:
    std::string_view bytes_;
};

}  // namespace porlak
