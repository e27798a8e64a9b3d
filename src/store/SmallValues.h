#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavrine::store {

// A field value. Integers and reals are the numeric types; a write converts between them.
using FieldValue = std::variant<std::string, std::int64_t, double, bool>;

// The small fields of one record, packed into one run of bytes: a record of a short name and a
// few numbers takes no memory of its own beyond this object, which a record file holds for every
// record. Values are read by slot (0, 1, …) as FieldValue and compare and assign as FieldValue.
class SmallValues {
  public:
    // Slot `slot` of a SmallValues, read and written as a FieldValue.
    class Ref {
      public:
        operator FieldValue() const { return m_values.get(m_slot); }
        Ref& operator=(const FieldValue& value) {
            m_values.set(m_slot, value);
            return *this;
        }
        bool operator==(const FieldValue& value) const { return m_values.get(m_slot) == value; }

      private:
        friend class SmallValues;
        Ref(SmallValues& values, int slot) : m_values(values), m_slot(slot) {}
        SmallValues& m_values;
        int m_slot;
    };

    SmallValues() = default;
    SmallValues(const SmallValues& other);
    SmallValues(SmallValues&& other) noexcept;
    SmallValues& operator=(SmallValues other) noexcept;
    ~SmallValues();

    // The number of values.
    int size() const { return m_count; }
    // Value `slot`, which must be below size().
    FieldValue operator[](int slot) const { return get(slot); }
    Ref operator[](int slot) { return Ref(*this, slot); }
    // Appends a value.
    void push_back(const FieldValue& value);
    // Appends an integer, a logical or a text without building a FieldValue (for loads).
    void appendInteger(std::int64_t value);
    void appendLogical(bool value);
    void appendText(std::string_view text);

  private:
    // Values of this many bytes in all stay inside the object, 31 bytes with its counts.
    static constexpr std::size_t kInline = 28;
    static constexpr std::uint8_t kOnHeap = 0xFF;

    void append(const char* head, std::size_t headSize, std::string_view text);
    FieldValue get(int slot) const;
    void set(int slot, const FieldValue& value);
    std::string_view bytes() const;
    void assign(std::string_view encoded);
    void freeHeap();

    std::uint16_t m_count = 0;
    std::uint8_t m_inlineSize = 0;  // kOnHeap: the bytes are on the heap
    // Inline: the bytes. On the heap: a pointer to them and their number.
    char m_bytes[kInline] = {};
};

}  // namespace tavrine::store
