#include "registration_server/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace registration_server::testing {

namespace {

// Deleter so each opened FILE is closed on every exit, throws included.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

void AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject, as a self-signed certificate needs.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("certificate extension");
    // The extension is freed right after it is added, so X509_add_ext must keep its own copy.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

}

TestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& name)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate)
        throw std::runtime_error("cannot make a key");
    X509* cert = certificate.get();
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    // The current time masked to 31 bits keeps the serial positive when it is stored in a long.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::time(nullptr) & 0x7fffffff));
    // Starting an hour back lets a check made right after creation pass despite a small clock
    // difference.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400);
    X509_set_pubkey(cert, key.get());
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, subject);
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    if (X509_sign(cert, key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the certificate");

    TestCertificate result { folder / (name + ".pem"), folder / (name + ".key") };
    std::unique_ptr<FILE, FileCloser> certFile(std::fopen(result.certificate.c_str(), "w"));
    if (!certFile || PEM_write_X509(certFile.get(), cert) != 1)
        throw std::runtime_error("cannot write the certificate");
    // The mask 077 is in force only while the key file is created, so it is made for the user
    // alone; the old mask comes back before any throw.
    mode_t old = umask(077);
    std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(result.key.c_str(), "w"));
    umask(old);
    // The key is written unencrypted, with no cipher and no passphrase.
    if (!keyFile || PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write the key");
    return result;
}

}
