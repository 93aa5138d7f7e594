/*
 * Encodes a document's records as bytes for the print-job journal, and decodes them back. The
 * layout is a version byte, then for each record: command, receipt number, price, quantity, amount
 * and argument in four bytes each, the feed-and-cut byte, a four-byte text length and the text.
 * jobId, resumed and registerCountBefore are not stored and come back at their defaults.
 */
#include "printing/DocumentCodec.h"

#include <cstring>

#include "common/LittleEndian.h"

namespace miradel {

namespace {

// Decoding refuses any other first byte.
constexpr uint8_t kVersion = 1;
constexpr std::size_t kMaxText = 4096;

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    WriteI32(b, v);
    out.insert(out.end(), b, b + 4);
}

void PutF32(std::vector<uint8_t>& out, float v) {
    uint8_t b[4];
    WriteF32(b, v);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

std::vector<uint8_t> EncodeDocument(const CheckQueue& document) {
    std::vector<uint8_t> out{kVersion};
    document.ForEach([&](const DataCheck& r) {
        // The 16-bit command is widened to four bytes; decoding narrows it back.
        PutI32(out, r.command);
        PutI32(out, r.receiptNumber);
        PutF32(out, r.price);
        PutF32(out, r.quantity);
        PutF32(out, r.amount);
        PutI32(out, r.argument);
        out.push_back(r.feedAndCut);
        PutI32(out, static_cast<int32_t>(r.text.size()));
        out.insert(out.end(), r.text.begin(), r.text.end());
    });
    return out;
}

std::optional<CheckQueue> DecodeDocument(const std::vector<uint8_t>& bytes) {
    // An empty queue encodes to the version byte alone and decodes back to an empty queue.
    if (bytes.empty() || bytes[0] != kVersion) {
        return std::nullopt;
    }
    CheckQueue document;
    std::size_t at = 1;
    // `at` never passes the size, so the subtraction cannot wrap.
    auto need = [&](std::size_t n) { return bytes.size() - at >= n; };
    while (at < bytes.size()) {
        // 29 bytes: six four-byte fields, the feed-and-cut byte and the length.
        constexpr std::size_t kFixed = 6 * 4 + 1 + 4;
        if (!need(kFixed)) {
            return std::nullopt;
        }
        auto record = std::make_unique<DataCheck>();
        const uint8_t* p = bytes.data() + at;
        record->command = static_cast<int16_t>(ReadI32(p));
        record->receiptNumber = ReadI32(p + 4);
        record->price = ReadF32(p + 8);
        record->quantity = ReadF32(p + 12);
        record->amount = ReadF32(p + 16);
        record->argument = ReadI32(p + 20);
        record->feedAndCut = p[24];
        const int32_t length = ReadI32(p + 25);
        at += kFixed;
        // A negative length, a length above 4096 or a text running past the end rejects the whole
        // document; no partial queue is returned.
        if (length < 0 || static_cast<std::size_t>(length) > kMaxText ||
            !need(static_cast<std::size_t>(length))) {
            return std::nullopt;
        }
        record->text.assign(reinterpret_cast<const char*>(bytes.data() + at),
                            static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        document.Push(std::move(record));
    }
    return document;
}

}  // namespace miradel
