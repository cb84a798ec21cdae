#include "pull_request_model/JsonStreamReader.h"

// Reading a large array in runs on several threads.

#include "pull_request_model/JsonScanner.h"

#include <QSemaphore>
#include <QThreadPool>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace {

/// Arrays that end within this many bytes are read in order: below it, waking the pool
/// costs more than the runs save.
constexpr qsizetype parallelListBytes = 256 * 1024;
/// About what a run holds: enough to be worth handing over, little enough that the threads
/// share the runs out evenly however late each of them starts.
constexpr qsizetype runBytes = 32 * 1024;

/// The bytes of a 64-byte block that matter for finding elements, bit i for byte i.
struct BlockMasks {
    std::uint64_t quotes = 0;
    std::uint64_t backslashes = 0;
    std::uint64_t opens = 0;  // '{' and '['
    std::uint64_t closes = 0; // '}' and ']'
};

// '[' and '{' differ only in the bit 0x20, as do ']' and '}'.
#if defined(__SSE2__)
Q_ALWAYS_INLINE BlockMasks masksOf(const char* block) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    BlockMasks masks;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i folded = _mm_or_si128(bytes, caseBit);
        const auto bits = [](__m128i equal) {
            return std::uint64_t(std::uint32_t(_mm_movemask_epi8(equal)));
        };
        masks.quotes |= bits(_mm_cmpeq_epi8(bytes, quote)) << (16 * i);
        masks.backslashes |= bits(_mm_cmpeq_epi8(bytes, backslash)) << (16 * i);
        masks.opens |= bits(_mm_cmpeq_epi8(folded, open)) << (16 * i);
        masks.closes |= bits(_mm_cmpeq_epi8(folded, close)) << (16 * i);
    }
    return masks;
}
#else
inline BlockMasks masksOf(const char* block) {
    BlockMasks masks;
    for (int i = 0; i < 64; ++i) {
        const char folded = char(block[i] | 0x20);
        masks.quotes |= std::uint64_t(block[i] == '"') << i;
        masks.backslashes |= std::uint64_t(block[i] == '\\') << i;
        masks.opens |= std::uint64_t(folded == '{') << i;
        masks.closes |= std::uint64_t(folded == '}') << i;
    }
    return masks;
}
#endif

/// Each bit the parity of the set bits at and below it: 1 inside a quoted run.
std::uint64_t prefixParity(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

/// Passes over the array whose '[' is at `open`, 64 bytes at a time, calling
/// `element(begin, end)` for each element that is an object or an array as far as quotes,
/// escapes and brackets tell; it checks nothing else (the runs' readers do). True, with
/// `close` at the ']', when the array ends and every `element` call returned true.
template <typename Element>
bool splitArray(const char* text, qsizetype open, qsizetype size, qsizetype& close,
                Element element) {
    int depth = 1;
    qsizetype start = 0;
    bool escapeCarry = false;      // the block's first byte is escaped
    std::uint64_t insideCarry = 0; // all ones when the block starts inside a string
    char tail[64];
    for (qsizetype at = open + 1; at < size; at += 64) {
        const char* block = text + at;
        if (size - at < 64) {
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, block, std::size_t(size - at));
            block = tail;
        }
        const BlockMasks masks = masksOf(block);
        std::uint64_t escaped = 0;
        if (masks.backslashes != 0 || escapeCarry) {
            bool escape = escapeCarry;
            for (int i = 0; i < 64; ++i) {
                if (escape) {
                    escaped |= std::uint64_t(1) << i;
                    escape = false;
                } else if ((masks.backslashes >> i) & 1) {
                    escape = true;
                }
            }
            escapeCarry = escape;
        }
        const std::uint64_t inside = prefixParity(masks.quotes & ~escaped) ^ insideCarry;
        insideCarry = std::uint64_t(0) - (inside >> 63);
        const std::uint64_t opens = masks.opens & ~inside;
        const std::uint64_t closes = masks.closes & ~inside;
        for (std::uint64_t brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
            const int bit = std::countr_zero(brackets);
            const qsizetype position = at + bit;
            if ((opens >> bit) & 1) {
                if (++depth == 2)
                    start = position;
                continue;
            }
            if (--depth == 1) {
                if (!element(start, position + 1))
                    return false;
            } else if (depth == 0) {
                close = position;
                return true;
            }
        }
    }
    return false;
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

/// Only white space in [from, to), with exactly one comma when `comma`.
bool isSeparator(const char* text, qsizetype from, qsizetype to, bool comma) {
    bool seen = false;
    for (qsizetype at = from; at < to; ++at) {
        if (text[at] == ',' && comma && !seen)
            seen = true;
        else if (!isSpace(text[at]))
            return false;
    }
    return seen == comma;
}

/// The runs of one array, handed out as the splitting thread finds them. The pool's threads
/// claim runs in turn and wait for the one they claimed; each that joins first starts up to
/// two more, so that waking them all does not hold up the splitting. Shared, as a thread the
/// pool starts late may find the reading over: it then claims a run past the last and leaves.
template <typename Run> struct RunQueue {
    RunQueue(int most, int helperCount)
        : runs(std::size_t(most))
        , toStart(helperCount)
        , failures(std::size_t(most)) {}

    static constexpr int closedBit = 1 << 30;

    std::vector<Run> runs;
    /// The runs published so far, with closedBit once no more will come. Waiting on it
    /// sleeps only when a run is slow to come, and publishing wakes only threads that sleep.
    std::atomic<int> state{0};
    std::atomic<int> toStart;
    std::atomic<int> next{0};
    QSemaphore finished; // a permit per run read
    std::vector<std::exception_ptr> failures;
    std::function<void(int)> read; // used only for a published run, while the reading lasts

    int published() const { return state.load(std::memory_order_acquire) & ~closedBit; }

    void publish(Run run) {
        const int index = state.load(std::memory_order_relaxed);
        runs[std::size_t(index)] = std::move(run);
        state.store(index + 1, std::memory_order_release);
        state.notify_all();
    }

    void close() {
        state.fetch_or(closedBit, std::memory_order_release);
        state.notify_all();
    }

    static void spawn(const std::shared_ptr<RunQueue>& queue) {
        for (int i = 0; i < 2; ++i) {
            if ((queue->state.load() & closedBit) || queue->toStart.fetch_sub(1) <= 0)
                return;
            QThreadPool::globalInstance()->start([queue] { work(queue); });
        }
    }

    static void work(const std::shared_ptr<RunQueue>& queue) {
        spawn(queue);
        while (true) {
            const int run = queue->next.fetch_add(1);
            int seen = queue->state.load(std::memory_order_acquire);
            while (run >= (seen & ~closedBit) && !(seen & closedBit)) {
                queue->state.wait(seen, std::memory_order_acquire);
                seen = queue->state.load(std::memory_order_acquire);
            }
            if (run >= (seen & ~closedBit))
                return;
            try {
                queue->read(run);
            } catch (...) {
                queue->failures[std::size_t(run)] = std::current_exception();
            }
            queue->finished.release();
        }
    }
};

} // namespace

JsonStreamReader::JsonStreamReader(const JsonStreamReader& parent, RunTag)
    : m_json(parent.m_json)
    , m_scanner(QByteArrayView(parent.m_scanner.m_begin,
                               parent.m_scanner.m_end - parent.m_scanner.m_begin),
                m_pool)
    , m_frames(parent.m_frames.begin(), parent.m_frames.begin() + parent.m_depth)
    , m_depth(parent.m_depth + 1)
    , m_rootPath(parent.m_rootPath) {
    m_frames.resize(std::max<std::size_t>(m_frames.size() * 2, 16));
    repointDecodedNames();
    // The array itself is the innermost container.
    m_frames[std::size_t(m_depth - 1)].inArray = true;
}

int JsonStreamReader::mostRuns() const {
    const qsizetype left = m_scanner.m_end - m_scanner.m_at;
    if (left < parallelListBytes || m_depth + 1 > JsonScanner::maximumDepth ||
        QThreadPool::globalInstance()->maxThreadCount() < 2)
        return 0;
    // A run ends with the element that takes it past runBytes.
    return int(std::min<qsizetype>(left / runBytes + 1, std::numeric_limits<int>::max()));
}

bool JsonStreamReader::readInRuns(RunReader readRun, void* context, int most, int& runCount) {
    using Queue = RunQueue<Run>;
    const int helpers = std::min(QThreadPool::globalInstance()->maxThreadCount() - 1, most - 1);
    auto queue = std::make_shared<Queue>(most, helpers);
    Queue* shared = queue.get();
    queue->read = [this, readRun, context, shared](int run) {
        JsonStreamReader reader(*this, RunTag{});
        readRun(context, reader, run, shared->runs[std::size_t(run)]);
    };
    Queue::spawn(queue);

    const char* text = m_scanner.m_begin;
    const qsizetype size = m_scanner.m_end - text;
    const qsizetype open = m_scanner.m_at - text;
    qsizetype close = 0;
    qsizetype index = 0;
    qsizetype previousEnd = open + 1;
    Run current;
    const bool split = splitArray(text, open, size, close, [&](qsizetype begin, qsizetype end) {
        // Between the elements only the separators: anything else (a null, a number) is
        // read in order.
        if (!isSeparator(text, previousEnd, begin, index != 0) || queue->published() == most)
            return false;
        if (current.elements.empty())
            current.firstIndex = index;
        current.elements.push_back(Span{begin, end});
        previousEnd = end;
        ++index;
        if (end - current.elements.front().begin >= runBytes)
            queue->publish(std::exchange(current, Run{}));
        return true;
    });
    const bool whole = split && index > 0 && isSeparator(text, previousEnd, close, false) &&
                       text[close] == ']' &&
                       (current.elements.empty() || queue->published() < most);
    if (whole && !current.elements.empty())
        queue->publish(std::move(current));
    queue->close();
    Queue::work(queue);
    const int published = queue->published();
    queue->finished.acquire(published);
    if (!whole)
        return false;
    for (int run = 0; run < published; ++run) {
        if (queue->failures[std::size_t(run)])
            return false;
    }
    runCount = published;
    m_scanner.m_at = text + close + 1;
    return true;
}

void JsonStreamReader::beginElement(const Span& span, qsizetype index) {
    m_scanner.m_at = m_scanner.m_begin + span.begin;
    m_frames[std::size_t(m_depth - 1)].count = qint32(index + 1);
}

bool JsonStreamReader::endedElement(const Span& span) const {
    return m_scanner.m_at == m_scanner.m_begin + span.end;
}
