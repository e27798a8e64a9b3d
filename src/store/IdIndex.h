#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The record number of each stable row id, for a lookup by id in constant time. Row ids are
// SQLite's, mostly below twice the number of rows: those are kept in a table by id, any others
// by hash.
namespace tavrine::store {

class IdIndex {
  public:
    void clear() {
        m_dense.clear();
        m_sparse.clear();
    }
    // Room for ids up to about twice `rows`.
    void reserve(std::size_t rows) { m_dense.reserve(2 * rows + static_cast<std::size_t>(kSlack)); }
    void set(std::int64_t id, int recno) {
        if (id >= 0 && id < static_cast<std::int64_t>(m_dense.size())) {
            m_dense[id] = recno;
        } else if (id >= 0 && id < denseLimit()) {
            growDense(
                std::max<std::int64_t>(id + 1, static_cast<std::int64_t>(m_dense.size() * 3 / 2)));
            m_dense[id] = recno;
        } else {
            m_sparse[id] = recno;
        }
    }
    // The record number last set for `id`, 0 for none.
    int find(std::int64_t id) const {
        if (id >= 0 && id < static_cast<std::int64_t>(m_dense.size())) return m_dense[id];
        const auto found = m_sparse.find(id);
        return found == m_sparse.end() ? 0 : found->second;
    }

  private:
    static constexpr std::int64_t kSlack = 1024;
    // An id the table covers is looked up there only: the ids it now covers leave the hash.
    void growDense(std::int64_t size) {
        m_dense.resize(static_cast<std::size_t>(size), 0);
        for (auto it = m_sparse.begin(); it != m_sparse.end();) {
            if (it->first < size) {
                m_dense[static_cast<std::size_t>(it->first)] = it->second;
                it = m_sparse.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::int64_t denseLimit() const {
        return 2 * static_cast<std::int64_t>(m_dense.size() / 2 + m_sparse.size()) + 2 * kSlack;
    }

    std::vector<int> m_dense;  // by id, 0 for none
    std::unordered_map<std::int64_t, int> m_sparse;
};

}  // namespace tavrine::store
