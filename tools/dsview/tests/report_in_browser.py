#!/usr/bin/env python3
"""dsview report's pages in a real browser: headless Chromium, driven over
its DevTools protocol on a pipe (--remote-debugging-pipe: messages of JSON,
each ended by a NUL byte, on file descriptors 3 and 4).

Three pages: the report of a complete run, of a failed run's file (cut
short by a file-size limit) and of a comparison with a file one value of
which is 3 ulps off. For each, once the page has loaded:
  - every picture decodes (img.decode() resolves, natural size not 0) and
    has alt text;
  - no console message of level error and no exception;
  - no request leaves the file: every request is the page itself or a
    data: URI;
  - the pictures of a group (a row of heat maps) are drawn at one size, in
    a wide window and in narrow ones where they wrap;
  - the rendered text holds check's verdict and the worst deviation as
    dsview error gives it (for the failed run, the failed-run notice
    first; for the comparison, compare's largest distance).
A control page that loads a picture from elsewhere must fail the same
checks, so that they are known to catch what they look for.

Usage: report_in_browser.py DSVIEW HOPSCOTCH [--svg] [--screenshot PNG]
  --svg         the dsview has no libpng: its heat maps are SVG
  --screenshot  keep a screenshot of the complete run's page (1280 wide)
Exit 77 (skipped) where Chromium is not installed.
"""
import base64
import json
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tempfile

CHROMIUM = shutil.which("chromium")
DATE_EPOCH = "1748872980"  # 2025-06-02 14:03 UTC


class Browser:
    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        # In the child, the two ends become 3 and 4, by way of fresh numbers
        # so that neither overwrites the other; every other descriptor of
        # this process closes on exec (Python opens them so).
        def wire():
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-extensions", "--remote-debugging-pipe", f"--user-data-dir={profile}", "about:blank"],
            close_fds=False, preexec_fn=wire,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def wait_for(self, method, session):
        for k, event in enumerate(self.events):
            if event.get("method") == method and event.get("sessionId") == session:
                return self.events.pop(k)
        while True:
            event = self._read_message()
            if event.get("method") == method and event.get("sessionId") == session:
                return event
            self.events.append(event)

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


PAGE_CHECK = """(async () => {
  const images = await Promise.all([...document.images].map(async (img) => {
    let decoded = true;
    try { await img.decode(); } catch (e) { decoded = false; }
    return {decoded: decoded && img.naturalWidth > 0 && img.naturalHeight > 0, alt: img.alt,
            kind: img.src.slice(0, 24)};
  }));
  const first = document.querySelector('main > section');
  return JSON.stringify({images, text: document.body.innerText, title: document.title,
                         scripts: document.scripts.length, firstSection: first ? first.id : null,
                         height: document.documentElement.scrollHeight});
})()"""


# The rendered size of every picture, group by group (a .figures row).
PICTURE_SIZES = """JSON.stringify([...document.querySelectorAll('.figures')].map(group =>
  [...group.querySelectorAll('img')].map(img => {
    const box = img.getBoundingClientRect();
    return [Math.round(box.width * 10) / 10, Math.round(box.height * 10) / 10, Math.round(box.top)];
  })))"""


def size_problems(browser, session):
    """The pictures of a group are drawn at one size, at a wide window and
    at narrow ones where they wrap onto rows of their own."""
    problems = []
    for width in (1280, 1000, 700):
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False}, session=session)
        groups = json.loads(browser.send("Runtime.evaluate", {"expression": PICTURE_SIZES, "returnByValue": True},
                                         session=session)["result"]["value"])
        for group in groups:
            if not group:
                continue
            # Within half a pixel: the layout places boxes on fractions of one.
            widths, heights = [w for w, _, _ in group], [h for _, h, _ in group]
            if max(widths) - min(widths) > 0.5 or max(heights) - min(heights) > 0.5:
                sizes = {(w, h) for w, h, _ in group}
                rows = len({top for _, _, top in group})
                problems.append(f"pictures of one group drawn at {len(sizes)} sizes at width {width} "
                                f"({rows} rows): {sorted(sizes)}")
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False}, session=session)
    return problems


def load(browser, path, screenshot=None):
    """Loads a page in a fresh tab; returns what the page check found and the problems seen."""
    target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Network", "Log"):
        browser.send(f"{domain}.enable", session=session)
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False}, session=session)
    url = path.resolve().as_uri()
    browser.events = [e for e in browser.events if e.get("sessionId") != session]
    browser.send("Page.navigate", {"url": url}, session=session)
    browser.wait_for("Page.loadEventFired", session)
    found = json.loads(browser.send("Runtime.evaluate", {"expression": PAGE_CHECK, "awaitPromise": True,
                                                         "returnByValue": True}, session=session)["result"]["value"])
    sizes = size_problems(browser, session)
    if screenshot is not None:
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": min(found["height"], 3200), "deviceScaleFactor": 1, "mobile": False},
                     session=session)
        shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
        screenshot.write_bytes(base64.b64decode(shot["data"]))
    # Whatever arrived up to the answer of this last call belongs to the page.
    browser.send("Runtime.evaluate", {"expression": "1"}, session=session)
    problems = list(sizes)
    for event in browser.events:
        if event.get("sessionId") != session:
            continue
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            problems.append("console error: " + " ".join(str(a.get("value", a.get("description")))
                                                         for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            problems.append("exception: " + params["exceptionDetails"].get("text", ""))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            problems.append("console error: " + params["entry"].get("text", ""))
        elif method == "Network.requestWillBeSent":
            requested = params["request"]["url"]
            if requested != url and not requested.startswith("data:"):
                problems.append("request leaves the file: " + requested)
    browser.events = [e for e in browser.events if e.get("sessionId") != session]
    browser.send("Target.closeTarget", {"targetId": target})
    for image in found["images"]:
        if not image["decoded"]:
            problems.append(f"broken image: {image['kind']}... (alt '{image['alt']}')")
        if not image["alt"].strip():
            problems.append(f"image without alt text: {image['kind']}...")
    if found["scripts"]:
        problems.append(f"{found['scripts']} scripts in the page")
    return found, problems


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def main():
    arguments = sys.argv[1:]
    svg = "--svg" in arguments
    screenshot = None
    if "--screenshot" in arguments:
        screenshot = pathlib.Path(arguments[arguments.index("--screenshot") + 1]).resolve()
    dsview, hopscotch = (str(pathlib.Path(a).resolve()) for a in arguments[:2])
    if CHROMIUM is None:
        print("chromium is not installed (Debian package chromium): skipped")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        (work / "complete").mkdir()
        (work / "failed").mkdir()
        run([hopscotch], cwd=work / "complete")
        # A failed run: the program stopped by a file-size limit mid-record.
        limit = 100 * 3528 + 1000

        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        subprocess.run([hopscotch], cwd=work / "failed", preexec_fn=small_files,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        complete, failed = work / "complete" / "ds.dat", work / "failed" / "ds.dat"
        if failed.stat().st_size != limit:
            raise SystemExit(f"the failed run left {failed.stat().st_size} bytes, not {limit}")
        changed = bytearray(complete.read_bytes())
        offset = 7 * 3528 + (3 * 21 + 4) * 8
        changed[offset] += 3  # 3 ulps up: the low byte of a value away from a carry
        other = work / "other.dat"
        other.write_bytes(bytes(changed))

        def worst_text(path):
            summary = run([dsview, "error", str(path)]).stdout
            return re.search(r"largest deviation ([0-9.]+ %)", summary).group(1)

        env = dict(os.environ, SOURCE_DATE_EPOCH=DATE_EPOCH)
        pages = []
        for name, inputs, options in (("complete", [complete], []), ("failed", [failed], []),
                                      ("comparison", [complete], ["--against", str(other)])):
            page = work / f"{name}.html"
            run([dsview, "report", str(inputs[0]), "-o", str(page)] + options, env=env)
            pages.append((name, page))
        compare = subprocess.run([dsview, "compare", str(complete), str(other)], stdout=subprocess.PIPE, text=True)
        distance = next(l for l in compare.stdout.splitlines() if l.startswith("largest distance:"))
        distance = distance.split(":", 1)[1].strip()

        # The control: a page that loads a picture from elsewhere.
        control = work / "control.html"
        control.write_text('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>control</title>'
                           '</head><body><p>control</p><img src="http://127.0.0.1:9/picture.png" alt="elsewhere">'
                           '</body></html>\n')

        profile = work / "profile"
        browser = Browser(profile)
        try:
            expected_images = {"complete": 7, "failed": 7, "comparison": 8}
            for name, page in pages:
                found, problems = load(browser, page, screenshot if name == "complete" else None)
                text = " ".join(found["text"].split())
                source = complete if name != "failed" else failed
                wants = [worst_text(source), "check: passed." if name != "failed" else "check: failed."]
                if name == "failed":
                    wants.append("This is the file of a failed run.")
                    if found["firstSection"] != "failed-run":
                        problems.append(f"the first section is {found['firstSection']}, not the failed-run notice")
                if name == "comparison":
                    wants += ["largest distance " + distance, "The files differ."]
                for want in wants:
                    if want not in text:
                        problems.append(f"the rendered text lacks '{want}'")
                if f"ds.dat, 2025-06-02" not in found["title"]:
                    problems.append(f"the title names no file and date: {found['title']}")
                kinds = {image["kind"].split(";")[0] for image in found["images"]}
                if svg and "data:image/png" in kinds:
                    problems.append("a PNG picture from a dsview without libpng")
                if not svg and "data:image/png" not in kinds:
                    problems.append(f"no PNG heat map: {sorted(kinds)}")
                if len(found["images"]) != expected_images[name]:
                    problems.append(f"{len(found['images'])} pictures, not {expected_images[name]}")
                print(f"{name}: {page.stat().st_size} bytes, {len(found['images'])} pictures, "
                      f"{len(problems)} problems")
                failures += [f"{name}: {p}" for p in problems]
            found, problems = load(browser, control)
            caught = {p.split(":")[0] for p in problems}
            print(f"control page: {sorted(caught)}")
            for must in ("broken image", "request leaves the file"):
                if must not in caught:
                    failures.append(f"control page: the check for '{must}' caught nothing")
        finally:
            browser.close()
    for f in failures:
        print(f, file=sys.stderr)
    failed_pages = {f.split(":")[0] for f in failures}
    print(f"{4 - len(failed_pages)} passed, {len(failed_pages)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
