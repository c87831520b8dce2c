#pragma once
// A byte-stream serial line (the DGT board link).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Where opening a port failed: the device itself, reading its line
// settings, setting them, or setting the read time-outs.
enum class SerialOpenStep { None, Open, ReadSettings, WriteSettings, Timeouts };

class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // Opens the device at `baud`, 8 data bits, no parity, one stop bit, raw.
    virtual bool open(std::string_view device, int baud) = 0;
    // The step at which the last open failed; None after a successful one.
    virtual SerialOpenStep openFailure() const { return SerialOpenStep::None; }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Reads what has arrived, up to `max` bytes, without waiting; -1 on a
    // broken line.
    virtual int read(std::uint8_t* buffer, int max) = 0;
    // Writes all bytes or returns false.
    virtual bool write(const std::uint8_t* data, int size) = 0;
};

// A serial port for tests: bytes the "board" sends are queued by the test,
// bytes the program writes are recorded.
class CFakeSerialPort final : public ISerialPort {
public:
    bool open(std::string_view device, int baud) override
    {
        m_device = device;
        m_baud = baud;
        m_open = m_failAt == SerialOpenStep::None;
        m_failure = m_failAt;
        ++m_opens;
        return m_open;
    }
    SerialOpenStep openFailure() const override { return m_failure; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int read(std::uint8_t* buffer, int max) override
    {
        if (!m_open)
            return -1;
        int n = 0;
        while (n < max && !m_incoming.empty()) {
            buffer[n++] = m_incoming.front();
            m_incoming.pop_front();
        }
        return n;
    }
    bool write(const std::uint8_t* data, int size) override
    {
        if (!m_open || size < 0)
            return false;
        m_written.insert(m_written.end(), data, data + size);
        return true;
    }

    void feed(const std::vector<std::uint8_t>& bytes)
    {
        m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t>& written() const { return m_written; }
    void failNextOpen(bool fail) { m_failAt = fail ? SerialOpenStep::Open : SerialOpenStep::None; }
    // Opens fail at `step` from now on (None: they succeed).
    void failOpenAt(SerialOpenStep step) { m_failAt = step; }
    int opens() const { return m_opens; }
    // The line goes away: reads and writes fail until the next open.
    void hangUp() { m_open = false; }
    const std::string& device() const { return m_device; }
    int baud() const { return m_baud; }

private:
    bool m_open = false;
    SerialOpenStep m_failAt = SerialOpenStep::None;
    SerialOpenStep m_failure = SerialOpenStep::None;
    int m_opens = 0;
    std::string m_device;
    int m_baud = 0;
    std::deque<std::uint8_t> m_incoming;
    std::vector<std::uint8_t> m_written;
};

} // namespace qm
