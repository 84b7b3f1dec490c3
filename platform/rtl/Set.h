/*
 * Keeps each enumeration member as one bit of a 64-bit integer, so that union, difference and
 * intersection are single bit operations that build a new set. Include and Exclude change the set
 * in place and return it for chaining.
 */
#pragma once
// A set of enumeration values, stored as a bit mask of up to 64 members (the framework's "set of").
#include <cstdint>
#include <initializer_list>

namespace rtl {

template <typename E> class TSet {
  public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E e : members)
            Include(e);
    }
    // Takes the mask unchecked, with bit n standing for the member of value n.
    static constexpr TSet FromMask(uint64_t mask) {
        TSet s;
        s.bits_ = mask;
        return s;
    }

    constexpr bool Contains(E e) const { return (bits_ >> Bit(e)) & 1u; }
    constexpr TSet& Include(E e) {
        bits_ |= uint64_t(1) << Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        bits_ &= ~(uint64_t(1) << Bit(e));
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint64_t Mask() const { return bits_; }

    constexpr TSet operator+(TSet o) const { return FromMask(bits_ | o.bits_); }
    // {0, 2} has mask 5; without {2}, mask 4, it leaves 1.
    constexpr TSet operator-(TSet o) const { return FromMask(bits_ & ~o.bits_); }
    constexpr TSet operator*(TSet o) const { return FromMask(bits_ & o.bits_); }
    constexpr TSet& operator+=(TSet o) {
        bits_ |= o.bits_;
        return *this;
    }
    constexpr TSet& operator-=(TSet o) {
        bits_ &= ~o.bits_;
        return *this;
    }
    constexpr bool operator==(const TSet&) const = default;

  private:
    // The mask keeps the shift below 64. Members need values 0 to 63 to stay distinct: 65 would
    // share bit 1.
    static constexpr unsigned Bit(E e) { return static_cast<unsigned>(e) & 63u; }
    uint64_t bits_ = 0;
};

} // namespace rtl
