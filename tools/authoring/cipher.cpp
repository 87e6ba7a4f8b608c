/*
 * Seals and opens configurations between memory buffers through CamCipher. Seal and Open size the
 * output, install a CipherReason to collect what the library logs during the call, and return true
 * with the result in place. On failure they wipe the output and hand the collected text back as
 * why.
 */
#include "cipher.h"

#include <CamCipher.h>

#include <cstdlib>
#include <cstring>

namespace camsched_tools {
namespace {

using Sit::CamCipher;

// What the decryption library logs during one call, as its reason: the
// text after "function<line>: " and after the name it was given.
class CipherReason {
public:
    // The handler holds this, so the object can't be copied and must outlive the library call.
    // With name "a.xml", "Fn<12>: a.xml: bad tag" is kept as "bad tag"; several lines are joined
    // with "; ".
    CipherReason(const std::string& name, const LogHandler& also) {
        SetLogHandler([this, name, also](int priority, const std::string& tag, const std::string& message) {
            if (also) also(priority, tag, message);
            if (tag != "CamCipher") return;
            std::string text = message;
            const size_t cut = text.find(">: ");
            if (cut != std::string::npos) text.erase(0, cut + 3);
            if (text.compare(0, name.size() + 2, name + ": ") == 0) text.erase(0, name.size() + 2);
            m_reason += (m_reason.empty() ? "" : "; ") + text;
        });
    }
    // Sets an empty handler; one installed before the call is not put back.
    ~CipherReason() { SetLogHandler(LogHandler()); }
    CipherReason(const CipherReason&) = delete;
    CipherReason& operator=(const CipherReason&) = delete;

    const std::string& Text() const { return m_reason; }

private:
    std::string m_reason;
};

}  // namespace

bool IsSealed(const unsigned char* data, size_t length) {
    return length >= sizeof CamCipher::kSealedMagic &&
           std::memcmp(data, CamCipher::kSealedMagic, sizeof CamCipher::kSealedMagic) == 0;
}

bool IsSealed(const Secret& data) { return IsSealed(data.data(), data.size()); }

bool HaveKey() {
    const char* key = std::getenv("CAMSCHED_KEY_FILE");
    return key && *key;
}

bool Seal(const std::string& name, const Secret& plain, Secret* image, std::string* why) {
    // Tested before the library runs, so no log line exists yet and why is written here.
    if (plain.size() > CamCipher::kMaxPlainLength) {
        *why = "it is larger than the decryption library accepts (" + std::to_string(CamCipher::kMaxPlainLength) +
               " bytes)";
        return false;
    }
    CipherReason reason(name, LogHandler());
    image->Resize(plain.size() + CamCipher::kSealedOverhead);
    if (CamCipher::DoEncryptBuffer(name.c_str(), plain.data(), static_cast<unsigned int>(plain.size()), image->data()))
        return true;
    image->Wipe();
    *why = reason.Text();
    return false;
}

bool Open(const std::string& name, const Secret& image, Secret* plain, std::string* why, const LogHandler& also) {
    CipherReason reason(name, also);
    const size_t overhead = CamCipher::kSealedOverhead;
    // An image no longer than the overhead gets an empty buffer, since the unsigned subtraction
    // would wrap to a huge size.
    plain->Resize(image.size() > overhead ? image.size() - overhead : 0);
    if (CamCipher::DoDecryptBuffer(name.c_str(), image.data(), static_cast<unsigned int>(image.size()), plain->data()))
        return true;
    plain->Wipe();
    *why = reason.Text();
    return false;
}

}  // namespace camsched_tools
