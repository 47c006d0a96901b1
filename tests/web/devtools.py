"""Headless Chromium driven over the DevTools protocol, on the pipe that --remote-debugging-pipe
opens (file descriptors 3 and 4 of the browser): no port, no library beyond Python's own.

A Page attaches to the workers its document starts (Target.setAutoAttach), enables the network
domain on the page and on each worker, and records every request either of them makes."""

import base64
import collections
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class ProtocolError(Exception):
    pass


def chromium_binary():
    """Chromium from the CHROMIUM setting, else the first one on PATH."""
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no chromium found: install Debian's chromium or set CHROMIUM")


class Browser:
    def __init__(self, binary=None):
        self.profile = tempfile.mkdtemp(prefix="glt-chromium-")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()

        def browser_ends():  # the browser reads commands on 3 and writes replies on 4
            commands, replies = os.dup(commands_read), os.dup(replies_write)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-extensions", "--mute-audio", f"--user-data-dir={self.profile}",
                 "--remote-debugging-pipe"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root with its sandbox
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen([binary or chromium_binary(), *flags, "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, pass_fds=(3, 4),
                                        preexec_fn=browser_ends)
        os.close(commands_read)
        os.close(replies_write)
        self._buffer = b""
        self._inbox = collections.deque()
        self._answers = {}
        self._last_id = 0
        self._listeners = collections.defaultdict(list)  # (session, method) -> callbacks

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._replies)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def renderer_memory(self):
        """The resident memory of the browser's renderer processes, in bytes: the pages and
        their workers."""
        children = collections.defaultdict(list)
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        parent = int(stat.read().rsplit(")", 1)[1].split()[1])
                except OSError:
                    continue
                children[parent].append(int(entry))
        total, waiting = 0, [self.process.pid]
        while waiting:
            pid = waiting.pop()
            waiting.extend(children[pid])
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    if b"--type=renderer" not in cmdline.read():
                        continue
                with open(f"/proc/{pid}/status") as status:
                    for line in status:
                        if line.startswith("VmRSS:"):
                            total += int(line.split()[1]) * 1024
            except OSError:
                continue
        return total

    def on(self, session, method, callback):
        self._listeners[(session, method)].append(callback)

    def send(self, method, params=None, session=None, timeout=120):
        self._last_id += 1
        number = self._last_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._commands, data):]
        deadline = time.monotonic() + timeout
        while number not in self._answers:
            self._pump(deadline, method)
        answer = self._answers.pop(number)
        if "error" in answer:
            raise ProtocolError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def _pump(self, deadline, waiting_for):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"no answer to {waiting_for}")
        if not self._inbox:
            ready, _, _ = select.select([self._replies], [], [], min(left, 1.0))
            if ready:
                chunk = os.read(self._replies, 1 << 20)
                if not chunk:
                    raise ProtocolError("the browser has gone")
                self._buffer += chunk
                *complete, self._buffer = self._buffer.split(b"\0")
                self._inbox.extend(json.loads(part) for part in complete)
        while self._inbox:
            message = self._inbox.popleft()
            if "id" in message:
                self._answers[message["id"]] = message
            else:
                key = (message.get("sessionId"), message["method"])
                for callback in list(self._listeners.get(key, ())):
                    callback(message.get("params", {}))

    def wait(self, condition, timeout, what):
        """Handles events until condition() holds."""
        deadline = time.monotonic() + timeout
        while not condition():
            self._pump(deadline, what)


class Page:
    """One tab, with its workers. `worker_setup` is evaluated in each worker before its script
    runs."""

    def __init__(self, browser, width=1000, height=800, mobile=False, worker_setup=None):
        self.browser = browser
        self.worker_setup = worker_setup
        self.requests = []  # (who, url): "page" or "worker"
        self.workers = []
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.target = target
        self.session = browser.send("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        self.loaded = False
        browser.on(self.session, "Page.loadEventFired", lambda _: setattr(self, "loaded", True))
        browser.on(self.session, "Network.requestWillBeSent",
                   lambda p: self.requests.append(("page", p["request"]["url"])))
        browser.on(self.session, "Target.attachedToTarget", self._attached)
        for domain in ("Page", "Network", "Runtime"):
            self.send(f"{domain}.enable")
        self.send("Target.setAutoAttach",
                  {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def _attached(self, params):
        """A worker of the page (or another target it starts) before its script runs. A target
        may be gone again by then, as the worker of a page that is being reloaded."""
        session = params["sessionId"]
        try:
            if params["targetInfo"]["type"] == "worker":
                self._watch_worker(session)
            self.browser.send("Runtime.runIfWaitingForDebugger", session=session)
        except ProtocolError:
            pass

    def _watch_worker(self, session):
        self.workers.append(session)
        self.browser.on(session, "Network.requestWillBeSent",
                        lambda p: self.requests.append(("worker", p["request"]["url"])))
        self.browser.send("Network.enable", session=session)
        if self.worker_setup:
            self.browser.send("Runtime.evaluate", {"expression": self.worker_setup}, session)

    def send(self, method, params=None, timeout=120):
        return self.browser.send(method, params, self.session, timeout)

    def open(self, url):
        self.loaded = False
        self.send("Page.navigate", {"url": url})
        self.browser.wait(lambda: self.loaded, 60, f"the page {url} to load")

    def evaluate(self, expression, timeout=120):
        """The value of a JavaScript expression (awaited when it is a promise)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression[:80]}...: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=120, interval=0.05):
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited for: {expression}")
            time.sleep(interval)

    def choose_files(self, selector, paths):
        root = self.send("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        node = self.send("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
        self.send("DOM.setFileInputFiles", {"nodeId": node, "files": [str(p) for p in paths]})

    def drop_files(self, paths, x=200, y=200):
        """Drags the files over the page from outside and drops them at (x, y)."""
        data = {"items": [], "files": [str(p) for p in paths], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.send("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def press(self, key, code, key_code, modifiers=0, text=None):
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code, "modifiers": modifiers,
                     "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
            if text is not None and kind == "keyDown":
                event["text"] = text
            self.send("Input.dispatchKeyEvent", event)

    def press_enter(self):
        self.press("Enter", "Enter", 13, text="\r")

    def intercept_file_choosers(self):
        """From now on a file chooser that the page opens is not shown: its input's backend node
        id is added to `choosers`, for set_chooser_files."""
        self.choosers = []
        self.browser.on(self.session, "Page.fileChooserOpened",
                        lambda p: self.choosers.append(p["backendNodeId"]))
        self.send("Page.setInterceptFileChooserDialog", {"enabled": True})

    def set_chooser_files(self, backend_node, paths):
        self.send("DOM.setFileInputFiles", {"backendNodeId": backend_node,
                                            "files": [str(p) for p in paths]})

    def go_offline(self):
        """No network for the page (a worker's requests go through the page's network)."""
        conditions = {"offline": True, "latency": 0, "downloadThroughput": -1,
                      "uploadThroughput": -1}
        self.send("Network.emulateNetworkConditions", conditions)

    def reload(self):
        self.loaded = False
        self.send("Page.reload", {})
        self.browser.wait(lambda: self.loaded, 60, "the page to load again")

    def screenshot(self, whole_page=False):
        """PNG bytes of the window, or of the whole page."""
        params = {"format": "png"}
        if whole_page:
            size = self.send("Page.getLayoutMetrics")["cssContentSize"]
            params.update(captureBeyondViewport=True,
                          clip={"x": 0, "y": 0, "width": size["width"],
                                "height": size["height"], "scale": 1})
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def wait_for_worker(self, timeout=60):
        """Until the page's worker is attached and its setup evaluated: a worker may start after
        the page's load, and an expression meant for it must not go to no worker at all."""
        self.browser.wait(lambda: self.workers, timeout, "the page's worker")

    def evaluate_in_workers(self, expression):
        """The value of an expression in each worker of the page."""
        values = []
        for session in self.workers:
            result = self.browser.send("Runtime.evaluate",
                                       {"expression": expression, "returnByValue": True}, session)
            values.append(result["result"].get("value"))
        return values

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
