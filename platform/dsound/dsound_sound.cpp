// dsound_sound.cpp -- the sound device on DirectSound 8: static buffers and 3-D buffers
//
// A primary buffer mixing at 44.1 kHz 16-bit stereo with the 3-D listener; every sound a
// static secondary buffer holding the whole file; positioned sounds 3-D buffers without
// virtualisation (plain stereo panning), heard with the listener's rolloff. DirectSound's
// world is left-handed like the game's, so positions pass as they are, and its buffers
// keep the rules the game relies on by themselves: Play on a playing buffer changes
// nothing, Stop keeps the position, a buffer that reached its end reports stopped.
#include "platform/dsound/dsound_sound.h"

// clang-format off
#include <windows.h> // first: the other system headers build on it
// clang-format on
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dsound.h>
#include <mmsystem.h>
#include <vector>

#include "platform/sound.h"
#include "platform/win32/win32_window.h"

namespace {

// One sound's interfaces. A null buffer marks the slot as free, and CreateBuffer looks for that
// before growing the table; buffer3d stays null for sounds that are not positioned, so
// SetSourcePosition passes them by.
struct Slot {
    IDirectSoundBuffer8 *buffer = nullptr;
    IDirectSound3DBuffer *buffer3d = nullptr;
    // Bytes per frame, 2 for mono and 4 for stereo; SetCurrentPosition turns frames into byte
    // offsets with it.
    uint32_t blockAlign = 0;
};

// The primary buffer and the listener can be null in a working device, because DSoundOpen carries
// on when the primary cannot be made. Code that uses them has to check first.
struct DSoundDevice : SoundDevice {
    IDirectSound8 *ds = nullptr;
    IDirectSoundBuffer *primary = nullptr;
    IDirectSound3DListener *listener = nullptr;
    LONG savedVolume = 0, savedPan = 0;
    std::vector<Slot> slots; // handle h is slots[h - 1]

    // Releases the sounds first, then the listener and the primary buffer, and last the
    // DirectSound object that made them. Slots already released are skipped by ReleaseBuffer.
    ~DSoundDevice() override
    {
        for (size_t i = 0; i < slots.size(); i++)
            ReleaseBuffer((int)i + 1);
        if (primary) { // the system mixer is left as it was found
            primary->SetVolume(savedVolume);
            primary->SetPan(savedPan);
        }
        if (listener)
            listener->Release();
        if (primary)
            primary->Release();
        if (ds)
            ds->Release();
    }

    // With three slots, handles 1 to 3 are valid and 0, the failure value of CreateBuffer, is not.
    // A released handle still finds its slot, so callers must test the interface pointer too. The
    // result points into the vector, so a later push_back can invalidate it.
    Slot *Find(int h) { return h > 0 && (size_t)h <= slots.size() ? &slots[h - 1] : nullptr; }

    // Copies the samples into a new buffer, so the caller's array is not needed afterwards.
    // Returns a handle, or 0 on failure; the handle of a released sound may be given out again.
    int CreateBuffer(const int16_t *samples, uint32_t frames, int channels, uint32_t rate,
                     bool positioned) override
    {
        // DirectSound's 3-D buffers take mono data only.
        if (channels < 1 || channels > 2 || (positioned && channels != 1) || frames == 0)
            return 0;
        WAVEFORMATEX wf = {};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = (WORD)channels;
        wf.nSamplesPerSec = rate;
        wf.wBitsPerSample = 16;
        // Two bytes a sample: stereo gives 4 bytes a frame, which at 44100 Hz makes 176400 bytes a
        // second.
        wf.nBlockAlign = (WORD)(2 * channels);
        wf.nAvgBytesPerSec = rate * wf.nBlockAlign;
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        // Global focus keeps the sound audible when the window loses the focus. DirectSound does
        // not allow 3-D control and pan control on the same buffer.
        desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                       DSBCAPS_GETCURRENTPOSITION2 |
                       (positioned ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
        desc.dwBufferBytes = frames * wf.nBlockAlign;
        desc.lpwfxFormat = &wf;
        // The algorithm must be GUID_NULL on a buffer without 3-D control.
        desc.guid3DAlgorithm = positioned ? DS3DALG_NO_VIRTUALIZATION : GUID_NULL;
        IDirectSoundBuffer *plain = nullptr;
        if (FAILED(ds->CreateSoundBuffer(&desc, &plain, nullptr)))
            return 0;
        Slot s;
        s.blockAlign = wf.nBlockAlign;
        HRESULT hr = plain->QueryInterface(IID_IDirectSoundBuffer8, (void **)&s.buffer);
        // The query took a reference of its own, so this one goes whether it succeeded or not.
        plain->Release();
        if (FAILED(hr))
            return 0;
        void *p1, *p2;
        DWORD n1, n2;
        hr = s.buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        // A lost buffer must be restored before it can be locked; one retry is made.
        if (hr == DSERR_BUFFERLOST) {
            s.buffer->Restore();
            hr = s.buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        }
        if (SUCCEEDED(hr)) {
            // Lock may return the range in two pieces, the second continuing where the first ends.
            std::memcpy(p1, samples, n1);
            if (p2 && n2)
                std::memcpy(p2, (const uint8_t *)samples + n1, n2);
            s.buffer->Unlock(p1, n1, p2, n2);
        }
        if (positioned &&
            FAILED(s.buffer->QueryInterface(IID_IDirectSound3DBuffer, (void **)&s.buffer3d))) {
            s.buffer->Release();
            return 0;
        }
        // The first free slot is reused in place; erasing slots instead would shift the handles of
        // the sounds behind them.
        for (size_t i = 0; i < slots.size(); i++)
            if (!slots[i].buffer) {
                slots[i] = s;
                return (int)i + 1;
            }
        slots.push_back(s);
        return (int)slots.size();
    }

    void ReleaseBuffer(int h) override
    {
        Slot *s = Find(h);
        if (!s || !s->buffer)
            return;
        if (s->buffer3d)
            s->buffer3d->Release();
        s->buffer->Stop();
        s->buffer->Release();
        *s = Slot();
    }

    // Zero flags play the sound once, without looping.
    void Play(int h) override
    {
        if (Slot *s = Find(h))
            if (s->buffer)
                s->buffer->Play(0, 0, 0);
    }

    void Stop(int h) override
    {
        if (Slot *s = Find(h))
            if (s->buffer)
                s->buffer->Stop();
    }

    void SetCurrentPosition(int h, uint32_t frame) override
    {
        // DirectSound counts in bytes: frame 1000 of a stereo sound is offset 4000.
        if (Slot *s = Find(h))
            if (s->buffer)
                s->buffer->SetCurrentPosition(frame * s->blockAlign);
    }

    bool IsPlaying(int h) override
    {
        Slot *s = Find(h);
        DWORD status = 0;
        return s && s->buffer && SUCCEEDED(s->buffer->GetStatus(&status)) &&
               (status & DSBSTATUS_PLAYING);
    }

    void SetSourcePosition(int h, Vec3 p) override
    {
        if (Slot *s = Find(h))
            if (s->buffer3d)
                s->buffer3d->SetPosition(p.x, p.y, p.z, DS3D_IMMEDIATE);
    }

    void SetGain(int h, float gain) override
    {
        // DirectSound's volume is in hundredths of a decibel, 0 the buffer's own level.
        Slot *s = Find(h);
        if (!s || !s->buffer)
            return;
        // A gain of 1 gives 0, 0.5 gives -602 and 0.1 gives -2000. The cutoff is where the formula
        // reaches -10000, DSBVOLUME_MIN, and it keeps zero and negative gains out of the
        // logarithm.
        LONG v = gain <= 0.00001f ? DSBVOLUME_MIN : (LONG)std::lround(2000.0 * std::log10(gain));
        // DirectSound can only attenuate, so a gain of 2, which works out at 602, is held at 0.
        s->buffer->SetVolume(v < DSBVOLUME_MIN ? DSBVOLUME_MIN : v > 0 ? 0 : v);
    }

    void SetListenerPosition(Vec3 p) override
    {
        if (listener)
            listener->SetPosition(p.x, p.y, p.z, DS3D_IMMEDIATE);
    }

    void SetListenerOrientation(Vec3 f, Vec3 t) override
    {
        if (listener)
            listener->SetOrientation(f.x, f.y, f.z, t.x, t.y, t.z, DS3D_IMMEDIATE);
    }

    void SetRolloffFactor(float f) override
    {
        if (listener)
            listener->SetRolloffFactor(f, DS3D_IMMEDIATE);
    }

    void FramePresented() override {}
};

} // namespace

// The caller owns the device and deletes it.
SoundDevice *DSoundOpen(std::string *why)
{
    DSoundDevice *d = new DSoundDevice;
    HRESULT hr = DirectSoundCreate8(nullptr, &d->ds, nullptr);
    if (FAILED(hr)) {
        // Null makes the destructor skip the release.
        d->ds = nullptr;
        delete d;
        char text[80];
        std::snprintf(text, sizeof text, "no sound device (DirectSound 8: error 0x%08lX)",
                      (unsigned long)hr);
        if (why)
            *why = text;
        return nullptr;
    }
    // DirectSound wants a window handle here, so the desktop's serves when the game has none.
    HWND owner = Win32Hwnd() ? Win32Hwnd() : GetDesktopWindow();
    // Priority level is required for SetFormat on the primary buffer below.
    d->ds->SetCooperativeLevel(owner, DSSCL_PRIORITY);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    // The listener interface is available only from a primary buffer with 3-D control.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    if (SUCCEEDED(d->ds->CreateSoundBuffer(&desc, &d->primary, nullptr))) {
        WAVEFORMATEX wf = {};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = 2;
        wf.nSamplesPerSec = 44100;
        wf.nAvgBytesPerSec = 176400;
        wf.nBlockAlign = 4;
        wf.wBitsPerSample = 16;
        d->primary->SetFormat(&wf);
        d->primary->QueryInterface(IID_IDirectSound3DListener, (void **)&d->listener);
        // Read before the game can change it, for the destructor to put back.
        d->primary->GetVolume(&d->savedVolume);
        d->primary->GetPan(&d->savedPan);
    }
    return d;
}
