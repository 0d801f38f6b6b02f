#pragma once

// The message gateway as the screen calls it: the five calls of the
// gateway's client library and its result callback, with the same
// arguments, out values and results. Texts are zero-terminated CP949
// byte strings; integers are 32-bit.
//
// Result callback: called once per submitted batch, possibly from another
// thread; eight integers, returns 1. The 4th is the service result code,
// the 5th the batch number, the 7th the fee charged. Our gateway also puts
// the message kind (1 text, 2 voice) in the 1st, so text and voice batches
// with the same number are told apart.
using XResultCallback = int (*)(int, int, int, int, int, int, int, int);

class MsgGate
{
public:
    virtual ~MsgGate() = default;

    // Returns 1 when the call went through; then *result is a service result
    // code (0 = logged in). Any other return is a call-level code.
    virtual int fn_x_bind(int mode, const char *userId, const char *password, const char *domain,
                          int flag, XResultCallback callback, int reserved1, int reserved2,
                          int *result) = 0;
    // Four 32-byte buffers: the account's gateway number, (unused), sender
    // name, mobile number. Returns 1 and *result 0 on success.
    virtual int fn_x_user_info(const char *userId, const char *domain, const char *serviceCode,
                               const char *clientAddress, char *out1, char *out2, char *out3,
                               char *out4, int *result) = 0;
    // Twelve out integers: [0] account state (2 = may send), [1] payment
    // method, [3] balance. Returns 1 and *result 0 on success.
    virtual int fn_x_money_status(const char *userId, const char *domain, const char *xroshotNumber,
                                  const char *clientAddress, int *out12, int *result) = 0;
    // Returns 1 when the batch was accepted; its delivery result comes later
    // through the callback. Any other return is a call-level code.
    virtual int fn_x_submit_2(int kind, int a, int b, const char *userId, const char *domain,
                              const char *serviceCode, const char *clientAddress, int batch,
                              const char *subject, const char *sendTime, const char *callbackNumber,
                              int answerCount, int recipientCount, const char *recipients,
                              const char *smsText, const char *voiceText, int zero,
                              const char *empty) = 0;
    virtual void fn_x_unbind(const char *userId, const char *password) = 0;
};
