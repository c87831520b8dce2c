#pragma once
// Streams whose reads fail as a file stream's do: a folder opened as a file,
// and a buffer that gives some bytes and then throws, as libstdc++'s file
// buffer does when read() fails.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>

namespace qm::test {

class CFailingBuffer : public std::streambuf {
public:
    CFailingBuffer(std::string text, std::size_t goodBytes)
        : m_text(std::move(text))
        , m_good(std::min(goodBytes, m_text.size()))
    {
        setg(m_text.data(), m_text.data(), m_text.data() + m_good);
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        throw std::ios_base::failure("read error");
    }
    std::streamsize xsgetn(char* out, std::streamsize n) override
    {
        const std::streamsize have = egptr() - gptr();
        if (have == 0)
            throw std::ios_base::failure("read error");
        const std::streamsize k = std::min(n, have);
        std::copy(gptr(), gptr() + k, out);
        gbump(int(k));
        return k;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        const off_type base = dir == std::ios_base::beg ? 0
            : dir == std::ios_base::cur                 ? gptr() - eback()
                                                        : off_type(m_good);
        return seekpos(pos_type(base + off), which);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        if (off_type(pos) < 0 || off_type(pos) > off_type(m_good))
            return pos_type(off_type(-1));
        setg(m_text.data(), m_text.data() + off_type(pos), m_text.data() + m_good);
        return pos;
    }

private:
    std::string m_text;
    std::size_t m_good;
};

// One of the two failing streams, by index: 0 a folder opened as a file,
// 1 a PGN text that fails after its first goodBytes bytes.
struct CFailingStream {
    std::unique_ptr<CFailingBuffer> buffer;
    std::unique_ptr<std::istream> stream;
    const char* name = "";

    static CFailingStream make(int kind, const std::string& text, std::size_t goodBytes)
    {
        CFailingStream s;
        if (kind == 0) {
            s.name = "a folder";
            s.stream = std::make_unique<std::ifstream>(
                std::filesystem::temp_directory_path(), std::ios::in | std::ios::binary);
        } else {
            s.name = "a read that fails part way";
            s.buffer = std::make_unique<CFailingBuffer>(text, goodBytes);
            s.stream = std::make_unique<std::istream>(s.buffer.get());
        }
        return s;
    }
};

} // namespace qm::test
