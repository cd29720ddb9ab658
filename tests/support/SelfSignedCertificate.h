// A certificate made on the spot for tests (OpenSSL): a fresh EC P-256 key and a
// self-signed certificate for 127.0.0.1 and localhost, valid for a day. `pemFile` is the
// certificate as a PEM file a client can be told to trust.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

// The constructor works in a fixed order: key, certificate fields, extensions, signature, then the
// PEM file, which holds no private key. A step it checks throws std::runtime_error on failure. The
// object owns the key and certificate, so the pointers it hands out are borrowed.
class SelfSignedCertificate {
public:
    explicit SelfSignedCertificate(const std::filesystem::path& pemFile) : pemFile_(pemFile) {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        if (!key_ || !cert_) throw std::runtime_error("cannot make a test key");
        // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Starts a minute back, so a client whose clock lags slightly still accepts it.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(cert_, name);
        // A client connecting by address matches the IP entry; the CN covers only the host name.
        Extend(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        Extend(NID_basic_constraints, "critical,CA:TRUE");
        Extend(NID_key_usage, "critical,digitalSignature,keyCertSign");
        // The signature covers every field and extension, so nothing may change after it.
        if (X509_sign(cert_, key_, EVP_sha256()) <= 0) throw std::runtime_error("cannot sign the test certificate");
        FILE* f = std::fopen(pemFile_.c_str(), "w");
        if (!f || PEM_write_X509(f, cert_) != 1) throw std::runtime_error("cannot write " + pemFile_.string());
        std::fclose(f);
    }
    ~SelfSignedCertificate() {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    X509* certificate() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    const std::filesystem::path& pemFile() const { return pemFile_; }

private:
    void Extend(int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Issuer and subject are the same certificate, because it signs itself.
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) throw std::runtime_error("cannot add a certificate extension");
        // Appends a copy (-1 means at the end), so ext is still ours to free.
        X509_add_ext(cert_, ext, -1);
        X509_EXTENSION_free(ext);
    }

    std::filesystem::path pemFile_;
    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
};
