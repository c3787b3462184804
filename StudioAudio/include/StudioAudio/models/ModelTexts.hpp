/*
 * Holds the fixed wording behind the sentences of ModelError, as views of string literals that
 * last as long as the program. ModelError::of copies a text into a string of its own and puts the
 * given name in place of the first "%s", so a text may carry one placeholder at most: a second
 * would reach the reader as it stands. A text without a placeholder drops the name, and one with a
 * placeholder but no name given shows a gap.
 */
#pragma once
// Sentences of the speech models that people read. "%s" is a file or model name.
#include <string_view>

namespace StudioAudio::Models::Texts {

// Checking a model file.
inline constexpr std::string_view missing = "There is no file or folder at %s.";
inline constexpr std::string_view unreadable = "Corvane couldn't read %s. Check that you may open it.";
inline constexpr std::string_view notModel =
    "This file is not a Whisper model: Corvane can use a whisper.cpp model file or a Hugging Face Whisper folder.";
inline constexpr std::string_view incomplete =
    "This Whisper model file is incomplete: it ends before the model does. Download or copy it again.";
inline constexpr std::string_view damaged =
    "This Whisper model file is damaged: its contents do not fit together. Download or copy it again.";
// Shares Kind::damaged with the text above, so only the sentence tells trailing bytes from
// contents that do not fit.
inline constexpr std::string_view extraBytes =
    "This Whisper model file is damaged: it goes on after the model ends. Download or copy it again.";
// The size comes from the encoder's layer count (4, 6, 12, 24 or 32); a count of 8, say, matches
// no ModelKind.
inline constexpr std::string_view unknownSize =
    "This Whisper model is of a size Corvane does not know, so it cannot be used.";
// The weights alone are not enough: conversion also needs config.json, vocab.json and
// preprocessor_config.json from the same folder.
inline constexpr std::string_view safetensorsFile =
    "This is a safetensors file, not a whisper.cpp model file: choose the whole Hugging Face folder it came "
    "from instead.";
inline constexpr std::string_view onnxFile =
    "This is an ONNX model, which Corvane cannot use: choose a whisper.cpp model file or a Hugging Face Whisper "
    "folder.";
inline constexpr std::string_view ggufFile =
    "This is a GGUF model file, which is not a Whisper model Corvane can use.";
inline constexpr std::string_view pytorchFile =
    "This is a PyTorch model file, which Corvane cannot read: choose a Hugging Face Whisper folder with "
    "model.safetensors instead.";

// Converting a transformers folder.
inline constexpr std::string_view folderMissing =
    "This folder is not a Whisper model folder: %s is missing from it.";
inline constexpr std::string_view folderDamaged =
    "This Whisper model folder is damaged: %s cannot be read as it should be.";
inline constexpr std::string_view notSafetensors =
    "This Whisper model folder is damaged: its model.safetensors is not a safetensors file.";
inline constexpr std::string_view folderNotWhisper =
    "This folder holds a model that is not Whisper, so Corvane cannot use it.";

// The store and the hub.
inline constexpr std::string_view unknownModel = "Corvane does not know a speech model called %s.";
inline constexpr std::string_view notInstalled = "The speech model %s is not on this computer.";
// Can appear though size and time are unchanged, since Store::verified compares the SHA-256 of the
// whole file.
inline constexpr std::string_view installedDamaged = "This Whisper model is damaged; download it again.";
// The placeholder takes the models folder here, not a model's name.
inline constexpr std::string_view filesFailed =
    "Corvane couldn't write the speech model to its folder %s. Check that there is room on the disk.";
// Also covers a transfer already under way that moves no byte for DownloadOptions::stall, 30
// seconds by default.
inline constexpr std::string_view unreachable =
    "Corvane couldn't reach the Hugging Face hub to download the model. Check the network and try again.";
inline constexpr std::string_view hubRefused =
    "The Hugging Face hub did not hand out the model %s. Try again later.";
// The hub answered 401 or 403: only accounts allowed to have the model get it, which no later try mends.
inline constexpr std::string_view hubGated =
    "The Hugging Face hub hands out the model %s only to accounts allowed to have it, so Corvane can't download "
    "it. Choose another model.";
// A whole answer that ends before the size the hub's own listing gives.
inline constexpr std::string_view shortFile =
    "The Hugging Face hub sent the file %s shorter than its own listing says, so the model was not kept. The "
    "network is not at fault: try again later.";
// Wrong bytes are no base to resume from, so this file goes, while a slow or stopped download
// keeps its part.
inline constexpr std::string_view mismatch =
    "The downloaded file %s is not the one the Hugging Face hub lists (its size or checksum differs), so it was "
    "deleted. Try the download again.";
inline constexpr std::string_view wrongModel =
    "The Hugging Face hub handed out another model than %s, so it was not kept.";
// With the default floor of 16 * 1024 bytes a second over 60 seconds, this means fewer than 983040
// bytes in the window.
inline constexpr std::string_view tooSlow =
    "The Hugging Face hub is sending the model too slowly, so the download was stopped. What came is kept: try "
    "again later to go on from there.";
inline constexpr std::string_view cancelled = "The download was stopped.";

// Stages of a download, as a progress line names them.
inline constexpr std::string_view downloading = "Downloading";
// From this stage on DownloadProgress::secondsLeft is empty, so a progress line has no remaining
// time to show.
inline constexpr std::string_view checking = "Checking";
inline constexpr std::string_view converting = "Converting";

}  // namespace StudioAudio::Models::Texts
