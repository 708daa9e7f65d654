// Fixtures for the audio tests.
#include "VoxTestSupport.h"

#include "base/hlog.h"
#include "base/hresource.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace voxtest
{
namespace
{
// Writes the low byte first, as RIFF requires. Shifting makes the result independent of the byte
// order of the machine.
void put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

void put16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

} // namespace

// The size field holds the payload's own length without the pad byte: a 7-byte payload is stored
// as size 7 but takes 16 bytes with header and pad. The id must have four characters, which is not
// checked.
Bytes chunk(const std::string& id, const Bytes& payload)
{
    Bytes out(id.begin(), id.end());
    put32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 == 1)
    {
        out.push_back(0);
    }
    return out;
}

// The byte rate and frame size are derived: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
// The values are not validated, so tests can ask for impossible formats such as zero channels, but
// rate x channels x bits must fit in an int.
Bytes pcmFormat(int channels, int rate, int bits)
{
    Bytes out;
    put16(out, 1);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(out, static_cast<uint16_t>(channels * bits / 8));
    put16(out, static_cast<uint16_t>(bits));
    return out;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
    {
        body.insert(body.end(), c.begin(), c.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    // The outer size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes samplesToBytes(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (int16_t s : samples)
    {
        // The cast keeps the two's complement bits, so -2 becomes the bytes FE FF.
        put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

Bytes wav(int channels, int rate, const std::vector<int16_t>& samples)
{
    return riff({chunk("fmt ", pcmFormat(channels, rate, 16)), chunk("data", samplesToBytes(samples))});
}

std::vector<int16_t> ramp(int count, int start)
{
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        out[static_cast<size_t>(i)] = static_cast<int16_t>((start + i) % 32768);
    }
    return out;
}

namespace
{
// claim < 0: pages as the encoder fills them. Otherwise every packet on a page of its own and the last page
// claiming to end at sample claim, so the claim is all a reader learns of the length from the pages.
Bytes encodeOgg(int channels, int rate, int frames, float frequency, int64_t claim)
{
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number is enough, because the file holds a single stream.
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // A Vorbis stream must begin with these three header packets in this order, before any sound.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    auto emit = [&out](const ogg_page& p)
    {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the headers out even though their page is not full, so the first audio
    // packet starts on a fresh page, as Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        emit(page);
    }
    auto drain = [&]
    {
        ogg_packet packet;
        // Takes every block the encoder has ready. Input that doesn't fill a block yet stays in
        // the encoder for a later call.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is passed here because the bitrate code delivers the packets through the
            // flush call below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                // Only the last packet of the stream carries the end mark. Its position has to be
                // changed before it goes into the stream, since the page takes its position from
                // it.
                if (claim >= 0 && packet.e_o_s != 0)
                {
                    packet.granulepos = claim;
                }
                ogg_stream_packetin(&stream, &packet);
                // Flushing after each packet gives it a page of its own, while pageout waits until
                // a page is reasonably full.
                while ((claim >= 0 ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0)
                {
                    emit(page);
                }
            }
        }
    };
    int done = 0;
    while (done < frames)
    {
        const int n = std::min(1024, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i)
        {
            // The phase comes from done + i, so the tone runs on without a jump between blocks of
            // 1024 frames.
            const float value = 0.5f * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(done + i) / rate);
            for (int c = 0; c < channels; ++c)
            {
                buffer[c][i] = value;
            }
        }
        vorbis_analysis_wrote(&dsp, n);
        drain();
        done += n;
    }
    // Writing zero frames tells the encoder that the input has ended. Only then does it release
    // the remaining blocks and mark the last packet, so it must be drained once more.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        emit(page);
    }
    // Cleared in reverse order of setup, because the block refers to the encoder state and that
    // state refers to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace

Bytes ogg(int channels, int rate, int frames, float frequency)
{
    return encodeOgg(channels, rate, frames, frequency, -1);
}

Bytes oggClaiming(int channels, int rate, int frames, int64_t claim)
{
    return encodeOgg(channels, rate, frames, 440.0f, claim);
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> texts;
    for (const tarn::test::LogCapture::Line& line : capture.entries())
    {
        texts.push_back(line.text.c_str());
    }
    return texts;
}

// Compares whole lines, not parts of them, so the caller must give the complete text of the
// message.
bool LogCapture::contains(const std::string& text) const
{
    for (const std::string& line : lines())
    {
        if (line == text)
        {
            return true;
        }
    }
    return false;
}

void VoxTest::SetUp()
{
    std::random_device random;
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    folder = (std::filesystem::temp_directory_path() / ("vox-test-" + std::to_string(random()))).string();
    std::filesystem::create_directories(folder);
    previousWorkingDirectory = stratum::Resource::getWorkingDirectory();
    stratum::Resource::setWorkingDirectory(folder);
    log = new LogCapture();
    // The device takes ownership of the output, and the caller of the opener takes the device. The
    // fixture keeps plain pointers to both, valid only while that device lives. The rate is read
    // when the opener runs, not when it is set here.
    previousOpener = host::sound::Device::setOpener(
        [this]
        {
            auto manual = std::make_unique<host::sound::ManualOutput>(outputRate);
            output = manual.get();
            auto made = host::sound::Device::open(std::move(manual));
            device = made.get();
            return made;
        });
}

void VoxTest::TearDown()
{
    // The audio system goes first, while the opener, log and folder it may use are still in place.
    // The opener holds a pointer to this fixture, so it must be replaced before the fixture is
    // gone.
    vox::destroy();
    host::sound::Device::setOpener(previousOpener);
    delete log;
    stratum::Resource::setWorkingDirectory(previousWorkingDirectory);
    std::filesystem::remove_all(folder);
}

std::string VoxTest::path(const std::string& name) const
{
    return folder + "/" + name;
}

void VoxTest::write(const std::string& name, const Bytes& bytes) const
{
    // Lets a test write names with folders in them. For a plain name the parent is the test
    // folder, which already exists.
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream file(path(name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void VoxTest::remove(const std::string& name) const
{
    std::filesystem::remove(path(name));
}

vox::DirectSound_AudioManager* VoxTest::directSound(int rate)
{
    // Must be set before the manager is made, so that an opener called from then on builds its
    // output at this rate.
    outputRate = rate;
    auto* manager = new vox::DirectSound_AudioManager(nullptr, 0.01f, "");
    vox::mainAudioManager = manager;
    return manager;
}

void VoxTest::step(float timeDelta)
{
    // The lock is held until the function returns, so the whole update runs under it. A manager
    // must have been set up first, by directSound() for instance.
    stratum::Mutex::ScopeLock lock(&vox::mainAudioManager->getMutex());
    vox::mainAudioManager->_update(timeDelta);
}

// Asking for 1000 frames pulls 441, 441 and 118. Each pull is followed by a full step of 0.01 s,
// including the short last one. The output must already have been opened.
std::vector<int16_t> VoxTest::play(size_t frames, bool update)
{
    std::vector<int16_t> out;
    while (frames > 0)
    {
        const size_t n = std::min<size_t>(frames, 441);
        std::vector<int16_t> part = output->pull(n);
        out.insert(out.end(), part.begin(), part.end());
        frames -= n;
        if (update)
        {
            step(0.01f);
        }
    }
    return out;
}
} // namespace voxtest
