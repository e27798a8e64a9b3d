#include "store/Seal.h"

#include <sstream>

#include "platform/Files.h"
#include "store/Snapshots.h"

namespace tavrine::store {
namespace {

constexpr const char* kSealName = "Tavrine.seal";
constexpr const char* kSealFormat = "tavrine-seal 1";
constexpr std::size_t kHeaderBytes = 100;  // SQLite's database header
constexpr std::int64_t kTrustSeconds = 7 * 24 * 3600;
constexpr int kTrustOpens = 30;

std::string sealPath(const std::string& storePath) {
    return platform::joinPath(snapshotDirectory(storePath), kSealName);
}

bool hasLogOrJournal(const std::string& storePath) {
    return platform::fileExists(storePath + "-wal") || platform::fileExists(storePath + "-journal");
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> headerOf(const std::string& storePath) {
    std::FILE* file = platform::openFile(storePath, "rb");
    if (file == nullptr) return std::nullopt;
    std::string header(kHeaderBytes, '\0');
    const std::size_t read = std::fread(header.data(), 1, kHeaderBytes, file);
    std::fclose(file);
    if (read != kHeaderBytes) return std::nullopt;
    return header;
}

// The seal's text for the store as it is now: everything that must still match, then the facts.
std::optional<std::string> describe(const std::string& storePath) {
    const std::optional<platform::FileVersion> version = platform::versionOf(storePath);
    const std::optional<std::string> header = headerOf(storePath);
    if (!version || !header) return std::nullopt;
    std::ostringstream out;
    out << kSealFormat << '\n'
        << storePath << '\n'
        << version->identity.volume << ' ' << version->identity.file << ' ' << version->size << ' '
        << version->modifiedNs << '\n'
        << hex(*header) << '\n';
    return out.str();
}

}  // namespace

bool writeSeal(const std::string& storePath, const SealFacts& facts) {
    if (hasLogOrJournal(storePath)) return false;
    const std::optional<std::string> store = describe(storePath);
    if (!store) return false;
    const std::string text =
        *store + std::to_string(facts.checkedAt) + ' ' + std::to_string(facts.opensSince) + '\n';
    // Written beside and renamed over, so a seal is whole or absent.
    const std::optional<std::string> written =
        platform::writeUniqueFile(sealPath(storePath) + ".", text);
    if (!written) return false;
    if (platform::replaceFile(*written, sealPath(storePath))) return true;
    platform::removeFile(*written);
    return false;
}

std::optional<SealFacts> validSeal(const std::string& storePath) {
    if (hasLogOrJournal(storePath)) return std::nullopt;
    const std::optional<std::string> text = platform::readFile(sealPath(storePath));
    const std::optional<std::string> store = describe(storePath);
    if (!text || !store || !text->starts_with(*store)) return std::nullopt;
    std::istringstream rest(text->substr(store->size()));
    SealFacts facts;
    std::string end;
    if (!(rest >> facts.checkedAt >> facts.opensSince) || (rest >> end)) return std::nullopt;
    return facts;
}

void removeSeal(const std::string& storePath) {
    platform::removeFile(sealPath(storePath));
}

bool mayTrustSeal(const SealFacts& facts, std::int64_t now) {
    return facts.checkedAt <= now && now - facts.checkedAt < kTrustSeconds &&
           facts.opensSince >= 0 && facts.opensSince < kTrustOpens;
}

}  // namespace tavrine::store
