//! The studio's Whisper recogniser: whisper.cpp through whisper-rs, behind the C interface of
//! include/cvw_whisper.h. Words are built here from the engine's tokens, so the C++ side sees
//! words with their punctuation and times, never tokens.

use std::ffi::{c_char, c_int, c_void, CStr, CString};
use std::cell::Cell;
use std::path::Path;
use std::sync::{Once, OnceLock};

use whisper_rs::whisper_rs_sys as sys;
use whisper_rs::{
    DtwMode, DtwModelPreset, DtwParameters, FullParams, SamplingStrategy, WhisperContext, WhisperContextParameters,
};

const OK: c_int = 0;
const ARGUMENT: c_int = -1;
const LOAD: c_int = -2;
const DECODE: c_int = -3;
const CANCELLED: c_int = -4;

pub struct Model {
    context: WhisperContext,
    aligned: bool,
}

struct Word {
    text: CString,
    start: f64,
    end: f64,
}

pub struct Heard {
    words: Vec<Word>,
}

static QUIET: Once = Once::new();

/// The engine's own log goes to stderr unless hooked; hooked without a log backend it goes nowhere.
fn quiet() {
    QUIET.call_once(whisper_rs::install_logging_hooks);
}

/// The preset of alignment heads for a model of a kind ("base.en", "small"), as whisper.cpp
/// names them.
fn preset(kind: &str) -> Option<DtwModelPreset> {
    Some(match kind {
        "tiny.en" => DtwModelPreset::TinyEn,
        "tiny" => DtwModelPreset::Tiny,
        "base.en" => DtwModelPreset::BaseEn,
        "base" => DtwModelPreset::Base,
        "small.en" => DtwModelPreset::SmallEn,
        "small" => DtwModelPreset::Small,
        "medium.en" => DtwModelPreset::MediumEn,
        "medium" => DtwModelPreset::Medium,
        _ => return None,
    })
}

unsafe fn text<'a>(pointer: *const c_char) -> Result<Option<&'a str>, c_int> {
    if pointer.is_null() {
        return Ok(None);
    }
    CStr::from_ptr(pointer).to_str().map(Some).map_err(|_| ARGUMENT)
}

#[no_mangle]
pub extern "C" fn cvw_version() -> *const c_char {
    c"whisper.cpp 1.8.3".as_ptr()
}

#[no_mangle]
pub extern "C" fn cvw_status_text(status: c_int) -> *const c_char {
    match status {
        OK => c"ok".as_ptr(),
        ARGUMENT => c"argument".as_ptr(),
        LOAD => c"load".as_ptr(),
        DECODE => c"decode".as_ptr(),
        CANCELLED => c"cancelled".as_ptr(),
        _ => c"unknown".as_ptr(),
    }
}

/// # Safety
/// `path` is a NUL-terminated text, `kind` one or null, and `model` a place for the new model.
#[no_mangle]
pub unsafe extern "C" fn cvw_model_open(path: *const c_char, kind: *const c_char, model: *mut *mut Model) -> c_int {
    if model.is_null() {
        return ARGUMENT;
    }
    *model = std::ptr::null_mut();
    let path = match text(path) {
        Ok(Some(path)) => Path::new(path),
        _ => return ARGUMENT,
    };
    let Ok(kind) = text(kind) else { return ARGUMENT };
    quiet();
    let mut parameters = WhisperContextParameters::default();
    parameters.use_gpu(false);
    // whisper.cpp drops the alignment heads' times, without failing, where flash attention is on.
    parameters.flash_attn(false);
    // Word times from the model's alignment heads, where its kind is known: the engine's own
    // guesses drift from the voice by a second or more towards a window's end.
    let dtw = kind.and_then(preset);
    let aligned = dtw.is_some();
    if let Some(model_preset) = dtw {
        parameters.dtw_parameters(DtwParameters { mode: DtwMode::ModelPreset { model_preset }, ..Default::default() });
    }
    match WhisperContext::new_with_params(path, parameters) {
        Ok(context) => {
            *model = Box::into_raw(Box::new(Model { context, aligned }));
            OK
        }
        Err(_) => LOAD,
    }
}

/// # Safety
/// `model` came from cvw_model_open (or is null) and is not used after.
#[no_mangle]
pub unsafe extern "C" fn cvw_model_close(model: *mut Model) {
    if !model.is_null() {
        drop(Box::from_raw(model));
    }
}

/// # Safety
/// `model` came from cvw_model_open.
#[no_mangle]
pub unsafe extern "C" fn cvw_model_multilingual(model: *const Model) -> c_int {
    model.as_ref().map_or(0, |model| c_int::from(model.context.is_multilingual()))
}

/// # Safety
/// `code` is a NUL-terminated text.
#[no_mangle]
pub unsafe extern "C" fn cvw_language_known(code: *const c_char) -> c_int {
    match text(code) {
        Ok(Some(code)) => c_int::from(whisper_rs::get_lang_id(code).is_some()),
        _ => 0,
    }
}

/// How much more likely the decoder takes a filler word than the model alone would (a bias of its
/// logit). Whisper writes few of the fillers it hears even when prompted with them, and hears an
/// "um" after "and" as "on" or "home". At 3 the default model kept 0.87 to 0.93 of the fillers of
/// three readings of an episode and 18 of 20 on one voice of a ten-minute take, where at 1.5 it
/// kept 0.80 to 0.93 and 15 of 20, with fewer word errors and no more fillers nobody said; at 3.5
/// it heard the "A" of "A lot." as "Uh".
const FILLER_FAVOUR: f32 = 3.0;

/// The tokens of the filler words a text names ("um uh"), as they begin a word in a sentence or at
/// its start: " um", " Um". Forms the vocabulary splits are left out.
fn filler_tokens(model: &Model, words: &str) -> Vec<c_int> {
    let mut tokens = Vec::new();
    for word in words.split_whitespace() {
        let mut capital = word.chars();
        let capital: String = capital.next().map(|first| first.to_uppercase().chain(capital).collect()).unwrap_or_default();
        for form in [format!(" {word}"), format!(" {capital}")] {
            if let Ok(found) = model.context.tokenize(&form, 8) {
                if let [token] = found[..] {
                    if !tokens.contains(&token) {
                        tokens.push(token);
                    }
                }
            }
        }
    }
    tokens
}

/// The timestamp tokens, counted from <|0.00|>, that no window may end at: <|0.02|> to <|0.14|>.
/// The engine takes a window's last timestamp token above <|0.00|> as where the window ends (its
/// `seek_delta`; a token is 20 ms) and aligns the words' times over that stretch, one audio token
/// for each timestamp token; its median filter over them, 7 audio tokens wide, asserts (and aborts
/// the process) on 7 or fewer. A <|0.00|> after a window's first token is refused too: it leaves
/// the window's end where it was, at a whole 30 s, so that the rest of the window would be skipped.
const TOO_EARLY_AN_END: std::ops::Range<c_int> = 1..8;

/// What the engine's callbacks change: the filler tokens the decoder favours, whether a window's
/// timestamps are held to the shortest window the alignment takes, and where the audio's last
/// voice ends (0 where it is not known); and what they count.
struct Filter {
    fillers: Vec<c_int>,
    aligned: bool,
    voice_until: f64,
    /// Where the window being decoded begins (seconds into the audio).
    window_from: Cell<f64>,
    counts: Counts,
}

/// What one transcription cost the engine, counted where `CORVANE_WHISPER_COUNTS` is set and
/// written to stderr as one line: the windows encoded (each as long as the audio, a second more
/// and 20 s at least, or 30 s) and where each began, the decodings begun (one a window, and one
/// more for each temperature fallback) and the decoder's steps over all of them.
#[derive(Default)]
struct Counts {
    windows: std::cell::RefCell<Vec<f64>>,
    decodings: Cell<u64>,
    steps: Cell<u64>,
}

fn counting() -> bool {
    static ON: OnceLock<bool> = OnceLock::new();
    *ON.get_or_init(|| std::env::var_os("CORVANE_WHISPER_COUNTS").is_some_and(|value| !value.is_empty()))
}

/// The engine's logits filter (`data` is a Filter): favours the filler tokens and, aligned,
/// refuses the timestamps <|0.02|> to <|0.14|> wherever they come in a window, and <|0.00|> after
/// its first token, so that no window ends before <|0.16|>. While the voice goes on in this window
/// past its last timestamp, the window may not end: the model ends a window early now and then,
/// passing over its last sentences, and the engine would then read another whole window for them.
unsafe extern "C" fn filter_logits(
    context: *mut sys::whisper_context,
    _: *mut sys::whisper_state,
    sequence: *const sys::whisper_token_data,
    tokens: c_int,
    logits: *mut f32,
    data: *mut c_void,
) {
    // SAFETY: `data` is the running transcription's Filter, alive until it returns; `logits` holds
    // one value for each of the vocabulary's tokens, and each token is one of them; `sequence`
    // holds the `tokens` decoded so far in this window.
    let filter = &*(data as *const Filter);
    filter.counts.steps.set(filter.counts.steps.get() + 1);
    if tokens == 0 {
        filter.counts.decodings.set(filter.counts.decodings.get() + 1);
    }
    for &token in &filter.fillers {
        *logits.add(token as usize) += FILLER_FAVOUR;
    }
    let zero = sys::whisper_token_beg(context);
    if filter.aligned {
        let first = if tokens > 0 { 0 } else { TOO_EARLY_AN_END.start };
        for token in first..TOO_EARLY_AN_END.end {
            *logits.add((zero + token) as usize) = f32::NEG_INFINITY;
        }
    }
    let from = filter.window_from.get();
    if filter.voice_until > 0.0 && filter.voice_until <= from + WINDOW && tokens > 0 {
        let decoded = std::slice::from_raw_parts(sequence, tokens as usize);
        if let Some(last) = decoded.iter().rev().find(|token| token.id > zero) {
            let heard_until = from + f64::from(last.id - zero) * TIMESTAMP;
            if heard_until + WORTH_A_WINDOW < filter.voice_until {
                *logits.add(sys::whisper_token_eot(context) as usize) = f32::NEG_INFINITY;
            }
        }
    }
}

/// A window of the engine, and the step of its timestamp tokens (seconds).
const WINDOW: f64 = 30.0;
const TIMESTAMP: f64 = 0.02;

/// Voice left past the words heard that is worth reading another window for (a window costs as
/// much as the audio the encoder reads, however little of it is left).
const WORTH_A_WINDOW: f64 = 0.5;

/// The encoder reads a whole window, 30 s, however short the audio; told how much to read, it
/// costs that much less (most of a hearing is the encoder). Whisper learnt on whole windows: read
/// to the audio's last moment, or over a few seconds only, it misses words. Past the audio by a
/// second and over 20 s at least, it heard three readings of the test texts as the whole window
/// did (word error 0.036 against 0.033 on the episode, the same elsewhere) in 0.88 of the time.
const READ_PAST: f64 = 1.0;
const READ_AT_LEAST: f64 = 20.0;

/// The frames read are a whole number of these. The attention's products run over the frames
/// read, and ggml takes its blocked kernels (llamafile's) for them only where that count is a
/// multiple of 16; otherwise it makes them one dot product at a time, nearly a third of a
/// hearing's time. Rounded up, the episode was heard in 0.83 of the time, its words about the same.
const FRAMES_BLOCK: c_int = 16;
/// A whole window's frames (WINDOW over TIMESTAMP).
const WINDOW_FRAMES: c_int = 1500;
/// The most frames short of a whole window that are a whole number of blocks (29.76 s). Audio that
/// ends this much before them (0.16 s) is read in them rather than in the whole window: pieces
/// heard nearly a window long (29.5 s) took the blocked kernels too, and heard the same words.
const BLOCKED_WINDOW_FRAMES: c_int = WINDOW_FRAMES / FRAMES_BLOCK * FRAMES_BLOCK;
const PAST_AUDIO_AT_LEAST: c_int = 8;

/// How many of the encoder's frames (one a timestamp step) to read for `samples` at 16 kHz, or
/// None for the whole window. The word-time alignment asserts (and aborts the process) where the
/// audio left is longer than the frames read, which READ_PAST and PAST_AUDIO_AT_LEAST keep from
/// happening.
fn encoder_frames(samples: usize) -> Option<c_int> {
    let audio = samples as f64 / 16_000.0;
    let seconds = (audio + READ_PAST).max(READ_AT_LEAST);
    let frames = ((seconds / TIMESTAMP).ceil() as c_int + FRAMES_BLOCK - 1) / FRAMES_BLOCK * FRAMES_BLOCK;
    if frames <= BLOCKED_WINDOW_FRAMES {
        Some(frames)
    } else if (audio / TIMESTAMP).ceil() as c_int + PAST_AUDIO_AT_LEAST <= BLOCKED_WINDOW_FRAMES {
        Some(BLOCKED_WINDOW_FRAMES)
    } else {
        None
    }
}

/// The engine's call before each window (`data` is a Filter): reads another only while the audio
/// holds voice past the end of the words heard so far.
unsafe extern "C" fn window_begins(_: *mut sys::whisper_context, state: *mut sys::whisper_state, data: *mut c_void) -> bool {
    // SAFETY: `data` is the running transcription's Filter, alive until it returns; `state` is the
    // engine's own.
    let filter = &*(data as *const Filter);
    let segments = sys::whisper_full_n_segments_from_state(state);
    let heard_until =
        if segments == 0 { 0.0 } else { sys::whisper_full_get_segment_t1_from_state(state, segments - 1) as f64 / 100.0 };
    let begins = filter.voice_until <= 0.0 || segments == 0 || heard_until + WORTH_A_WINDOW < filter.voice_until;
    if begins {
        filter.window_from.set(heard_until);
        if counting() {
            filter.counts.windows.borrow_mut().push(heard_until);
        }
    }
    begins
}

struct Stop {
    ask: Option<unsafe extern "C" fn(*mut c_void) -> c_int>,
    context: usize,
    asked: bool,
}

/// The engine's abort callback: asks the caller's stop and remembers a yes.
unsafe extern "C" fn abort(data: *mut c_void) -> bool {
    // SAFETY: `data` is the Stop of the running transcription, alive until it returns.
    let stop = &mut *(data as *mut Stop);
    if let Some(ask) = stop.ask {
        if ask(stop.context as *mut c_void) != 0 {
            stop.asked = true;
        }
    }
    stop.asked
}

/// Joins the engine's tokens into words: a token that begins with a space begins a word, the
/// others (the rest of a word, its punctuation) join the word before.
fn words(state: &whisper_rs::WhisperState, model: &Model) -> Vec<Word> {
    let eot = model.context.token_eot();
    let mut words: Vec<(Vec<u8>, f64, f64)> = Vec::new();
    for segment in state.as_iter() {
        let (from, to) = (segment.start_timestamp() as f64 / 100.0, segment.end_timestamp() as f64 / 100.0);
        let to = to.max(from);
        let first = words.len();
        for index in 0..segment.n_tokens() {
            let Some(token) = segment.get_token(index) else { continue };
            let data = token.token_data();
            if data.id >= eot {
                continue;
            }
            let Ok(bytes) = token.to_bytes() else { continue };
            // Aligned, a token's time is the moment the alignment heads put it at; else the
            // engine's own guess of its span.
            let (start, end) = if model.aligned && data.t_dtw >= 0 {
                (data.t_dtw as f64 / 100.0, data.t_dtw as f64 / 100.0)
            } else {
                (data.t0 as f64 / 100.0, data.t1 as f64 / 100.0)
            };
            let (start, end) = (start.clamp(from, to), end.clamp(from, to));
            let begins = bytes.first() == Some(&b' ') || words.len() == first;
            let trimmed = if bytes.first() == Some(&b' ') { &bytes[1..] } else { bytes };
            if begins {
                words.push((trimmed.to_vec(), start, end.max(start)));
            } else if let Some(last) = words.last_mut() {
                last.0.extend_from_slice(trimmed);
                last.2 = last.2.max(end);
            }
        }
        // Aligned times are moments: a word lasts until the next one begins, the last one until
        // its segment ends.
        if model.aligned {
            for i in first..words.len() {
                let next = if i + 1 < words.len() { words[i + 1].1 } else { to };
                words[i].2 = words[i].2.max(next);
            }
        }
    }
    words
        .into_iter()
        .filter(|(bytes, _, _)| !bytes.iter().all(u8::is_ascii_whitespace))
        .filter_map(|(bytes, start, end)| {
            // Quotation marks are not heard: Whisper writes them where its training texts had
            // them, around words nobody quoted.
            let text: String = String::from_utf8_lossy(&bytes)
                .chars()
                .filter(|c| !matches!(c, '\0' | '"' | '\u{201C}' | '\u{201D}' | '\u{201E}' | '\u{00AB}' | '\u{00BB}'))
                .collect();
            let text = text.trim();
            // Nor the dash that marks another speaker's turn in its training texts ("- Yes.
            // -Sweet."): a dash before a word's letters, or on its own. A minus sign stays.
            let undashed = text.trim_start_matches(['-', '\u{2013}', '\u{2014}']).trim_start();
            let text = if undashed.len() < text.len() && undashed.chars().next().is_none_or(char::is_alphabetic) {
                undashed
            } else {
                text
            };
            if text.is_empty() {
                return None;
            }
            CString::new(text).ok().map(|text| Word { text, start, end })
        })
        .collect()
}

/// # Safety
/// `model` came from cvw_model_open; `samples` holds `count` floats; `options` and `result` are
/// valid pointers.
#[no_mangle]
pub unsafe extern "C" fn cvw_transcribe(
    model: *mut Model,
    samples: *const f32,
    count: usize,
    options: *const CvwOptions,
    result: *mut *mut Heard,
) -> c_int {
    if result.is_null() {
        return ARGUMENT;
    }
    *result = std::ptr::null_mut();
    let (Some(model), Some(options)) = (model.as_ref(), options.as_ref()) else { return ARGUMENT };
    if samples.is_null() && count > 0 {
        return ARGUMENT;
    }
    let audio: &[f32] = if count == 0 { &[] } else { std::slice::from_raw_parts(samples, count) };
    let (Ok(language), Ok(prompt), Ok(fillers)) = (text(options.language), text(options.prompt), text(options.fillers)) else {
        return ARGUMENT;
    };
    let language = language.unwrap_or("auto");
    if language != "auto" && whisper_rs::get_lang_id(language).is_none() {
        return ARGUMENT;
    }
    let Ok(mut state) = model.context.create_state() else { return DECODE };

    let mut parameters = FullParams::new(SamplingStrategy::Greedy { best_of: 1 });
    let threads = if options.threads > 0 {
        options.threads
    } else {
        std::thread::available_parallelism().map_or(4, |n| n.get().min(8)) as c_int
    };
    parameters.set_n_threads(threads);
    if options.temperature.is_finite() && options.temperature > 0.0 {
        parameters.set_temperature(options.temperature.min(1.0));
    }
    parameters.set_language(Some(language));
    parameters.set_translate(false);
    parameters.set_no_context(true);
    parameters.set_token_timestamps(true);
    parameters.set_print_special(false);
    parameters.set_print_progress(false);
    parameters.set_print_realtime(false);
    parameters.set_print_timestamps(false);
    if let Some(prompt) = prompt.filter(|prompt| !prompt.is_empty()) {
        parameters.set_initial_prompt(prompt);
    }
    let fillers = fillers.map(|words| filler_tokens(model, words)).unwrap_or_default();
    let mut filter = Filter {
        fillers,
        aligned: model.aligned,
        voice_until: options.voice_until.max(0.0),
        window_from: Cell::new(0.0),
        counts: Counts::default(),
    };
    if !filter.fillers.is_empty() || filter.aligned || filter.voice_until > 0.0 || counting() {
        let data = &mut filter as *mut Filter as *mut c_void;
        parameters.set_filter_logits_callback(Some(filter_logits));
        parameters.set_filter_logits_callback_user_data(data);
        parameters.set_start_encoder_callback(Some(window_begins));
        parameters.set_start_encoder_callback_user_data(data);
    }
    // The crate's boxed abort callback is read back as the wrong type, so the plain callback
    // is set with a stop that lives on this frame, which outlives the engine's run.
    let mut stop = Stop { ask: options.stop, context: options.stop_context as usize, asked: false };
    if stop.ask.is_some() {
        parameters.set_abort_callback(Some(abort));
        parameters.set_abort_callback_user_data(&mut stop as *mut Stop as *mut c_void);
    }
    // Less than a second of audio the engine does not take; pad it with silence.
    let padded;
    let audio = if audio.len() < 16_000 {
        padded = [audio, &vec![0.0; 16_000 - audio.len()][..]].concat();
        &padded[..]
    } else {
        audio
    };
    if let Some(frames) = encoder_frames(audio.len()) {
        parameters.set_audio_ctx(frames);
    }
    let done = state.full(parameters, audio);
    if stop.asked {
        return CANCELLED;
    }
    if done.is_err() {
        return DECODE;
    }
    if counting() {
        let tokens: i32 = state.as_iter().map(|segment| segment.n_tokens()).sum();
        eprintln!(
            "whisper counts: {:.2} s audio, voice until {:.2} s, {} windows (from {:?} s), {} decodings, {} steps, {} tokens",
            audio.len() as f64 / 16_000.0,
            filter.voice_until,
            filter.counts.windows.borrow().len(),
            filter.counts.windows.borrow(),
            filter.counts.decodings.get(),
            filter.counts.steps.get(),
            tokens
        );
    }
    let heard = Heard { words: words(&state, model) };
    *result = Box::into_raw(Box::new(heard));
    OK
}

/// # Safety
/// `values` holds `count` floats and `out` room for `count / 32 * 34` bytes.
#[no_mangle]
pub unsafe extern "C" fn cvw_quantize_q8_0(values: *const f32, count: usize, out: *mut c_void) -> usize {
    if values.is_null() || out.is_null() || count % 32 != 0 {
        return 0;
    }
    sys::ggml_quantize_chunk(sys::ggml_type_GGML_TYPE_Q8_0, values, out, 0, (count / 32) as i64, 32, std::ptr::null())
}

/// The C layout of cvw_options.
#[repr(C)]
pub struct CvwOptions {
    language: *const c_char,
    prompt: *const c_char,
    fillers: *const c_char,
    threads: c_int,
    voice_until: f64,
    stop: Option<unsafe extern "C" fn(*mut c_void) -> c_int>,
    stop_context: *mut c_void,
    temperature: f32,
}

/// # Safety
/// `result` came from cvw_transcribe.
#[no_mangle]
pub unsafe extern "C" fn cvw_result_words(result: *const Heard) -> usize {
    result.as_ref().map_or(0, |heard| heard.words.len())
}

/// # Safety
/// `result` came from cvw_transcribe; `start` and `end` may be null.
#[no_mangle]
pub unsafe extern "C" fn cvw_result_word(result: *const Heard, index: usize, start: *mut f64, end: *mut f64) -> *const c_char {
    let Some(word) = result.as_ref().and_then(|heard| heard.words.get(index)) else { return std::ptr::null() };
    if let Some(start) = start.as_mut() {
        *start = word.start;
    }
    if let Some(end) = end.as_mut() {
        *end = word.end;
    }
    word.text.as_ptr()
}

/// # Safety
/// `result` came from cvw_transcribe (or is null) and is not used after.
#[no_mangle]
pub unsafe extern "C" fn cvw_result_free(result: *mut Heard) {
    if !result.is_null() {
        drop(Box::from_raw(result));
    }
}
