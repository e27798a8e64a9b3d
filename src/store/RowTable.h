#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// The record mirror's storage: rows in chunks of a fixed size, so that adding a row never moves
// the others (a vector of a million rows would reallocate and move them all, with both copies
// alive for a moment), and the row of an index is found in constant time.
namespace tavrine::store {

template <class Row>
class RowTable {
    static_assert(std::is_nothrow_move_constructible_v<Row> &&
                      std::is_nothrow_move_assignable_v<Row>,
                  "moving rows must never fall back to copies");

  public:
    static constexpr std::size_t kChunkRows = std::size_t{1} << 16;

    RowTable() = default;
    ~RowTable() { clear(); }
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Row& operator[](std::size_t k) { return m_chunks[k / kChunkRows][k % kChunkRows]; }
    const Row& operator[](std::size_t k) const { return m_chunks[k / kChunkRows][k % kChunkRows]; }

    void push_back(Row&& row) {
        // A chunk's memory is taken as it is and each row built once in it: a load fills
        // hundreds of megabytes, which clearing first would touch twice.
        if (m_size == m_chunks.size() * kChunkRows)
            m_chunks.push_back(std::allocator<Row>().allocate(kChunkRows));
        new (&(*this)[m_size]) Row(std::move(row));
        ++m_size;
    }
    // Keeps the first `count` rows (fewer than now) or adds empty ones up to it.
    void resize(std::size_t count) {
        while (m_size > count) {
            (*this)[--m_size].~Row();
            if (m_size == (m_chunks.size() - 1) * kChunkRows) {
                std::allocator<Row>().deallocate(m_chunks.back(), kChunkRows);
                m_chunks.pop_back();
            }
        }
        while (m_size < count) push_back(Row());
    }
    void clear() {
        resize(0);
        m_chunks.shrink_to_fit();
    }
    // Room for the chunk list only: the chunks come as rows do.
    void reserve(std::size_t count) { m_chunks.reserve((count + kChunkRows - 1) / kChunkRows); }

  private:
    std::vector<Row*> m_chunks;  // each of kChunkRows rows, the first m_size of all built
    std::size_t m_size = 0;
};

}  // namespace tavrine::store
