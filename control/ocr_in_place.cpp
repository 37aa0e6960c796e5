// In-place activation: windowless when the container's site allows it, otherwise in a
// child window of the container. Enough for a container to show and size the control.
#include "control/control_window.h"
#include "control/ocr_object.h"

namespace {

// Clearing the pointer makes a second call harmless and lets the null checks elsewhere work.
template <typename T>
void ReleaseAndClear(T*& pointer) {
  if (pointer != nullptr) {
    pointer->Release();
    pointer = nullptr;
  }
}

}  // namespace

// Brings the control in place, or shows its hidden window again, then adds UI activation for the
// primary and UI-activate verbs. The order is: get a site, ask it, notify it, read the window
// context, make the child window if one is needed. Without a client site it does nothing and
// returns S_OK.
HRESULT COCR::InPlaceActivate(LONG verb) {
  if (clientSite_ == nullptr) return S_OK;
  if (!inPlaceActive_) {
    IOleInPlaceSiteWindowless* windowlessSite = nullptr;
    clientSite_->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                reinterpret_cast<void**>(&windowlessSite));
    if (windowlessSite != nullptr) {
      // IOleInPlaceSiteWindowless derives from IOleInPlaceSite, so the member takes over this one
      // reference; `windowlessSite` stays a plain alias and is not released.
      inPlaceSite_ = windowlessSite;
    } else if (FAILED(clientSite_->QueryInterface(IID_IOleInPlaceSite,
                                                  reinterpret_cast<void**>(&inPlaceSite_)))) {
      inPlaceSite_ = nullptr;
      return E_FAIL;
    }
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) {
      ReleaseAndClear(inPlaceSite_);
      return E_FAIL;
    }
    // A site with the windowless interface may still refuse; it then gets flag 0 below and the
    // control makes a child window.
    windowless_ = windowlessSite != nullptr && windowlessSite->CanWindowlessActivate() == S_OK;
    HRESULT hr;
    if (windowlessSite != nullptr) {
      BOOL noRedraw = FALSE;
      hr = windowlessSite->OnInPlaceActivateEx(&noRedraw, windowless_ ? ACTIVATE_WINDOWLESS : 0);
    } else {
      hr = inPlaceSite_->OnInPlaceActivate();
    }
    if (FAILED(hr)) {
      ReleaseAndClear(inPlaceSite_);
      return hr;
    }
    // Set before the window is made, because InPlaceDeactivate returns at once while this is false
    // and the failure paths below rely on it to undo the activation.
    inPlaceActive_ = true;

    RECT clip;
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof(frameInfo);
    inPlaceSite_->GetWindowContext(&inPlaceFrame_, &inPlaceUIWindow_, &position_, &clip,
                                   &frameInfo);
    if (!windowless_) {
      HWND parent = nullptr;
      if (FAILED(inPlaceSite_->GetWindow(&parent)) || parent == nullptr) {
        InPlaceDeactivate();
        return E_FAIL;
      }
      window_ = quillmark::CreateControlWindow(this, parent, position_);
      if (window_ == nullptr) {
        InPlaceDeactivate();
        return E_FAIL;
      }
    }
  } else if (window_ != nullptr) {
    // A window hidden by OLEIVERB_HIDE comes back here.
    ShowWindow(window_, SW_SHOW);
  }

  bool wantUi = verb == OLEIVERB_PRIMARY || verb == OLEIVERB_UIACTIVATE;
  if (wantUi && !uiActive_) {
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    auto* active = static_cast<IOleInPlaceActiveObject*>(this);
    if (inPlaceFrame_ != nullptr) {
      inPlaceFrame_->SetActiveObject(active, nullptr);
      // Null tells the frame that the control needs no border space for toolbars.
      inPlaceFrame_->SetBorderSpace(nullptr);
    }
    if (inPlaceUIWindow_ != nullptr) {
      inPlaceUIWindow_->SetActiveObject(active, nullptr);
      inPlaceUIWindow_->SetBorderSpace(nullptr);
    }
  }
  return S_OK;
}

STDMETHODIMP COCR::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = window_;
  // Fails while inactive and in windowless mode, where window_ stays null.
  return window_ != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP COCR::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::InPlaceDeactivate() {
  if (!inPlaceActive_) return S_OK;
  // Runs first, while the frame, UI window and site pointers it notifies are still held.
  UIDeactivate();
  // Cleared before the calls out below, so a nested call returns early.
  inPlaceActive_ = false;
  if (window_ != nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  IOleInPlaceSiteWindowless* windowlessSite = nullptr;
  // Asked again so that the notification matches the activation call; this adds a reference,
  // released below.
  inPlaceSite_->QueryInterface(IID_IOleInPlaceSiteWindowless,
                               reinterpret_cast<void**>(&windowlessSite));
  if (windowlessSite != nullptr) {
    windowlessSite->OnInPlaceDeactivateEx(TRUE);
    windowlessSite->Release();
  } else {
    inPlaceSite_->OnInPlaceDeactivate();
  }
  ReleaseAndClear(inPlaceFrame_);
  ReleaseAndClear(inPlaceUIWindow_);
  ReleaseAndClear(inPlaceSite_);
  windowless_ = false;
  return S_OK;
}

STDMETHODIMP COCR::UIDeactivate() {
  if (!uiActive_) return S_OK;
  uiActive_ = false;
  if (inPlaceUIWindow_ != nullptr) inPlaceUIWindow_->SetActiveObject(nullptr, nullptr);
  if (inPlaceFrame_ != nullptr) inPlaceFrame_->SetActiveObject(nullptr, nullptr);
  if (inPlaceSite_ != nullptr) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP COCR::SetObjectRects(LPCRECT posRect, LPCRECT /*clipRect*/) {
  if (posRect == nullptr) return E_POINTER;
  position_ = *posRect;
  if (window_ != nullptr) {
    // MoveWindow takes a width and height: left 10 and right 110 give a width of 100.
    MoveWindow(window_, position_.left, position_.top, position_.right - position_.left,
               position_.bottom - position_.top, TRUE);
  }
  return S_OK;
}

STDMETHODIMP COCR::ReactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP COCR::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
  if (result != nullptr) *result = 0;
  return S_FALSE;  // not handled: the container's default processing applies
}

STDMETHODIMP COCR::GetDropTarget(IDropTarget** target) {
  if (target == nullptr) return E_POINTER;
  *target = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COCR::TranslateAccelerator(LPMSG) {
  return S_FALSE;
}
STDMETHODIMP COCR::OnFrameWindowActivate(BOOL) {
  return S_OK;
}
STDMETHODIMP COCR::OnDocWindowActivate(BOOL) {
  return S_OK;
}
STDMETHODIMP COCR::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;
}
STDMETHODIMP COCR::EnableModeless(BOOL) {
  return S_OK;
}
