// CDSoundEngine: source groups, playback and the sources lent to
// CDSoundSource objects.

#include "platform/core/Log.h"
#include "sound/CDSoundEngine.h"
#include "sound/CDSoundSource.h"

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions) {
    return _redefineSourceGroups(sourceGroupDefinitions.data(), int(sourceGroupDefinitions.size()));
}

bool CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    return _redefineSourceGroups(sourceGroupDefinitions, total);
}

bool CDSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    // A definition the sources cannot hold is refused whole; the groups in
    // place stay as they are.
    bool sound = definitions && total > 0;
    // Counts must be positive and may add up to at most sourceTotal_. With 32 sources {16, 8, 8}
    // sums to 32 and passes, while {16, 17} sums to 33 and is refused. The loop ends at the first
    // zero or negative count, so the logged sum goes no further than that. A smaller sum is
    // accepted: {8} leaves 24 sources in no group.
    long sum = 0;
    for (int i = 0; sound && i < total; ++i) {
        sound = definitions[i] > 0;
        sum += definitions[i];
    }
    if (!sound || sum > sourceTotal_) {
        core::log("CDSoundEngine: source groups refused: %i groups need %ld of %i sources", total, sum,
                  sourceTotal_);
        return false;
    }
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _sourceGroups.clear();
    }
    return _setUpSourceGroups(definitions, total);
}

// Deals the sources out in one unbroken run, so no source falls into two groups. It tests neither
// sign nor sum; the counts must have been checked before, as _redefineSourceGroups does.
bool CDSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    _sourceGroups.resize(size_t(total));
    int first = 0;
    for (int i = 0; i < total; ++i) {
        _sourceGroup& g = _sourceGroups[i];
        g.startIndex = g.currentIndex = 0;
        g.enabled = g.nonInterruptible = false;
        g.totalSources = definitions[i];
        g.sourceStatuses.resize(size_t(g.totalSources));
        // An entry is the source index shifted left by one, with bit 0 as the lock. For {16, 16}
        // the second group begins at source 16, stored as 32 and as 33 while locked; 33 >> 1 gives
        // 16 again.
        for (int j = 0; j < g.totalSources; ++j) g.sourceStatuses[j] = (first + j) << 1;
        first += g.totalSources;
    }
    return true;
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    // Takes effect at the next pick, which then passes over sources still playing instead of
    // cutting them off.
    if (validGroup(sourceGroupId)) _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!validGroup(sourceGroupId)) return;
    _sourceGroups[sourceGroupId].enabled = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    return validGroup(sourceGroupId) && _sourceGroups[sourceGroupId].enabled;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || !validGroup(sourceGroupId)) return;
    // The shift drops the lock bit, so sources lent to CDSoundSource objects stop as well.
    for (int entry : _sourceGroups[sourceGroupId].sourceStatuses) alSourceStop(_sources[entry >> 1].sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds() {
    // Runs over the source table and not the groups, so sources outside the groups stop too.
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(_sources[i].sourceId);
    alGetError();
}

void CDSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (!validGroup(sourceGroupId)) return int(kCDNoSource);
    _sourceGroup& g = _sourceGroups[sourceGroupId];
    // The search begins after the last pick, so an interruptible group comes back to a source once
    // the other unlocked ones have had their turn. With 3 sources, startIndex 2 and the entry at 2
    // locked, the entry at 0 is taken and startIndex becomes 1.
    g.currentIndex = g.startIndex;
    do {
        int entry = g.sourceStatuses[g.currentIndex];
        bool take = false;
        if (!(entry & 1)) {
            take = true;
            if (g.nonInterruptible) {
                ALint state = 0;
                alGetSourcei(_sources[entry >> 1].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
        }
        if (take) {
            // The turn is used up here, even if the caller then fails to play.
            g.startIndex = (g.currentIndex + 1) % g.totalSources;
            return entry >> 1;
        }
        g.currentIndex = (g.currentIndex + 1) % g.totalSources;
    } while (g.currentIndex != g.startIndex);
    // A full round found nothing; startIndex has not moved.
    return int(kCDNoSource);
}

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                bool loop) {
    // Refusals come before the pick, so they use up no turn. kCDNoPlay means no source was tried;
    // kCDNoSource means the group had none to give or alSourcePlay failed.
    if (!enabled_ || !functioning_ || !validGroup(sourceGroupId)) return kCDNoPlay;
    // Held until the sound has started, so that code taking the same lock cannot change the buffer
    // between the state check and the play.
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    if (soundId < 0 || soundId >= int(_buffers.size()) ||
        _buffers[soundId].bufferState != kCDBufferStateReady)
        return kCDNoPlay;
    if (_sourceGroups[sourceGroupId].enabled) return kCDNoPlay;
    int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == int(kCDNoSource)) return kCDNoSource;

    ALuint source = _sources[index].sourceId;
    ALuint buffer = _buffers[soundId].bufferId;
    alGetError();
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // OpenAL refuses a new buffer on a source that is playing.
    if (state == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    // A source keeps the settings of its last use, so they are all written again for this one.
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return kCDNoSource;
    _sources[index].attachedBufferId = buffer;
    return source;
}

core::Ref<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == int(kCDNoSource)) return nullptr;
    core::Ref<CDSoundSource> source(new CDSoundSource);
    source->init(_sources[index].sourceId, index, this);
    // From here until the object's end the rotation skips this source. The destructor unlocks by
    // the index that init() stored, so init() has to come first.
    _lockSource(index, true);
    // Dropping the object on failure unlocks the source again.
    if (!_soundSourceAttachToBuffer(source, soundId)) return nullptr;
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return source;
}

// On failure the object's sound id and the recorded buffer stay as they were, though the source
// may already have been stopped.
bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    if (soundId < 0 || soundId >= int(_buffers.size())) return false;
    ALuint source = soundSource->_sourceId;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(source);
    alGetError();
    alSourcei(source, AL_BUFFER, ALint(_buffers[soundId].bufferId));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    if (soundSource->_sourceIndex < _sources.size())
        _sources[soundSource->_sourceIndex].attachedBufferId = _buffers[soundId].bufferId;
    soundSource->_soundId = soundId;
    return true;
}

// Gives the source back without stopping it: a sound still playing goes on, and the rotation may
// pick its source again.
void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    _lockSource(int(soundSource->_sourceIndex), false);
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (_sourceGroup& g : _sourceGroups) {
        for (int& entry : g.sourceStatuses) {
            if ((entry >> 1) != sourceIndex) continue;
            // The lock is one bit and not a count, so a single unlock undoes repeated locks. An
            // index sits in at most one entry, which lets the search end here.
            entry = lock ? (entry | 1) : (entry & ~1);
            return;
        }
    }
}

ALuint CDSoundEngine::sourceIdForIndex(int index) const {
    if (index < 0 || index >= int(_sources.size()) || !_sources[index].usable) return 0;
    return _sources[index].sourceId;
}
